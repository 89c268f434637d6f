/*
 * Draws nodes on an offscreen canvas and copies the result into a texture that a child sprite
 * shows. A pass is begin() or beginWithClear(), any number of render() calls, then end();
 * m_drawing enforces that order by ignoring calls out of turn. The texture changes only in end(),
 * so until then it shows the previous pass.
 */
#include "engine/sprites/RenderTexture.h"

#include <cmath>
#include <cstdio>

#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/scene/Director.h"

namespace engine {

RefPtr<RenderTexture> RenderTexture::create(float width, float height) {
    return createInitialized<RenderTexture>(width, height);
}

RenderTexture::RenderTexture() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

RenderTexture::~RenderTexture() = default;

bool RenderTexture::init(float width, float height) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Rounded to whole pixels: 100.5 points at a scale of 2 make 201.
    const int pixelsWide = static_cast<int>(std::lround(width * scale));
    const int pixelsHigh = static_cast<int>(std::lround(height * scale));
    std::string error;
    m_renderer = OffscreenRenderer::create(pixelsWide, pixelsHigh, &error);
    if (!m_renderer) {
        std::fprintf(stderr, "[render] render texture %gx%g: %s\n", width, height, error.c_str());
        return false;
    }
    m_renderer->getCanvas().setViewMapping(ViewMapping::identity(
        Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)), scale));
    // Starts fully transparent, so the sprite and the copy in begin() have a valid picture before
    // any pass has ended.
    m_texture =
        Texture::create(Image::filled(pixelsWide, pixelsHigh, 0, 0, 0, 0), "render texture");
    m_sprite = Sprite::createWithTexture(m_texture);
    setContentSize(Size(width, height));
    // Sprites are anchored at their centre, so the middle of the box makes the picture cover it
    // exactly.
    m_sprite->setPosition(width * 0.5f, height * 0.5f);
    addChild(m_sprite);
    return true;
}

void RenderTexture::begin() {
    if (m_drawing) {
        return;
    }
    m_drawing = true;
    Canvas& canvas = m_renderer->getCanvas();
    canvas.beginFrame(Color4B{0, 0, 0, 0});
    // Keep what was drawn before: copy it back in, alpha and all.
    const Size size = m_texture->getContentSizeInPixels();
    // The canvas is addressed in points, so the pixel size is divided back: 200 pixels at a scale
    // of 2 cover 100 points.
    const float scale = canvas.getViewMapping().scaleX;
    canvas.drawTexture(*m_texture, TextureRegion{Rect(Vec2(), size), false},
                       Rect(0.0f, 0.0f, size.width / scale, size.height / scale),
                       AffineTransform::identity(), Color4B{255, 255, 255, 255}, BlendMode::None);
}

void RenderTexture::beginWithClear(const Color4B& color) {
    if (m_drawing) {
        return;
    }
    m_drawing = true;
    m_renderer->getCanvas().beginFrame(color);
}

void RenderTexture::render(Node& node) {
    if (!m_drawing) {
        std::fprintf(stderr, "[render] render texture: render() outside begin()/end() ignored\n");
        return;
    }
    // Passes the parent's transform, not the node's own, which drawSubtree() is left to add. A
    // node without a parent is placed by its own position alone.
    const AffineTransform parentToWorld = node.getParent()
                                              ? node.getParent()->getNodeToWorldTransform()
                                              : AffineTransform::identity();
    m_renderer->getCanvas().drawSubtree(node, parentToWorld);
}

void RenderTexture::end() {
    if (!m_drawing) {
        return;
    }
    // Cleared before the pixels are read, so a failed read still allows a new pass; the texture
    // then keeps its old picture.
    m_drawing = false;
    m_renderer->getCanvas().endFrame();
    std::string error;
    if (std::optional<Image> pixels = m_renderer->readPixels(&error)) {
        m_texture->updateImage(std::move(*pixels));
    } else {
        std::fprintf(stderr, "[render] render texture: %s\n", error.c_str());
    }
}

void RenderTexture::clear(const Color4B& color) {
    beginWithClear(color);
    end();
}

// Saves the texture's image, so drawing not yet closed by end() is not in the file.
bool RenderTexture::saveToFile(const std::string& fullPath, std::string* error) const {
    return saveImagePng(m_texture->getImage(), fullPath, error);
}

}  // namespace engine
