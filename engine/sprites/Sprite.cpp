/*
 * Shows a texture, or part of one, as a node. Files, textures and frame names are all turned into
 * a SpriteFrame and end in setSpriteFrame(), the one place that stores the frame and sizes the
 * node. draw() then maps the frame's pixels into the node's box, allowing for trimming and flips.
 * A sprite without a frame is valid: it draws nothing and its getters give null or an empty
 * rectangle.
 */
#include "engine/sprites/Sprite.h"

#include <cstdio>

#include "engine/render/Canvas.h"
#include "engine/render/TextureCache.h"
#include "engine/sprites/SpriteFrameCache.h"

namespace engine {

RefPtr<Sprite> Sprite::create() {
    return createInitialized<Sprite>();
}

RefPtr<Sprite> Sprite::create(const std::string& filename) {
    return createInitialized<Sprite>(filename);
}

RefPtr<Sprite> Sprite::create(const std::string& filename, const Rect& rectInPoints) {
    return createInitialized<Sprite>(filename, rectInPoints);
}

// Calls the init method itself so that a null texture gives a null sprite rather than an empty
// one.
RefPtr<Sprite> Sprite::createWithTexture(const RefPtr<Texture>& texture) {
    RefPtr<Sprite> sprite = makeRef<Sprite>();
    return sprite->initWithTexture(texture) ? sprite : nullptr;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(const RefPtr<SpriteFrame>& frame) {
    RefPtr<Sprite> sprite = makeRef<Sprite>();
    return sprite->initWithSpriteFrame(frame) ? sprite : nullptr;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    RefPtr<Sprite> sprite = makeRef<Sprite>();
    return sprite->initWithSpriteFrameName(frameName) ? sprite : nullptr;
}

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

// Succeeds without a frame, which is what makes an empty sprite possible.
bool Sprite::init() {
    return true;
}

bool Sprite::init(const std::string& filename) {
    // The cache reports the file once; the caller gets null and decides.
    RefPtr<Texture> texture = TextureCache::getInstance().addImage(filename);
    return texture && initWithTexture(texture);
}

bool Sprite::init(const std::string& filename, const Rect& rectInPoints) {
    RefPtr<Texture> texture = TextureCache::getInstance().addImage(filename);
    if (!texture) {
        return false;
    }
    // Points to pixels with the scale the frame will divide by.
    RefPtr<SpriteFrame> whole = SpriteFrame::createWithTexture(texture);
    // The rectangle comes in points but frames are cut in pixels, so a frame of the whole texture
    // is made just to read its scale. At a scale of 2, a rectangle at (10, 10) of 50 by 20 becomes
    // one at (20, 20) of 100 by 40.
    const float scale = whole->getContentScale();
    const Rect pixels(rectInPoints.origin * scale, rectInPoints.size * scale);
    return initWithSpriteFrame(SpriteFrame::createWithTexture(texture, pixels));
}

bool Sprite::initWithTexture(const RefPtr<Texture>& texture) {
    return texture && initWithSpriteFrame(SpriteFrame::createWithTexture(texture));
}

// Null is refused here because setSpriteFrame() ignores it silently, and the factories need a
// result to tell failure by.
bool Sprite::initWithSpriteFrame(const RefPtr<SpriteFrame>& frame) {
    if (!frame) {
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        std::fprintf(stderr, "[render] sprite frame \"%s\" is not in the frame cache\n",
                     frameName.c_str());
        return false;
    }
    // The cache hands out a plain pointer; wrapping it gives the sprite its own reference to the
    // frame.
    return initWithSpriteFrame(RefPtr<SpriteFrame>(frame));
}

bool Sprite::setTexture(const std::string& filename) {
    RefPtr<Texture> texture = TextureCache::getInstance().addImage(filename);
    if (!texture) {
        return false;
    }
    setTexture(texture);
    return true;
}

// Null leaves the present picture in place. Otherwise the new frame covers the whole texture, so a
// part chosen earlier is not carried over.
void Sprite::setTexture(const RefPtr<Texture>& texture) {
    if (texture) {
        setSpriteFrame(SpriteFrame::createWithTexture(texture));
    }
}

void Sprite::setSpriteFrame(const RefPtr<SpriteFrame>& frame) {
    if (!frame) {
        return;
    }
    m_frame = frame;
    // The untrimmed size is used, so frames of one animation that were trimmed differently keep
    // the same box and the sprite does not jump between them.
    setContentSize(frame->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        std::fprintf(stderr, "[render] sprite frame \"%s\" is not in the frame cache\n",
                     frameName.c_str());
        return false;
    }
    setSpriteFrame(RefPtr<SpriteFrame>(frame));
    return true;
}

Texture* Sprite::getTexture() const {
    return m_frame ? m_frame->getTexture() : nullptr;
}

Rect Sprite::getTextureRect() const {
    return m_frame ? m_frame->getRect() : Rect();
}

// Does nothing until there is both a canvas and a frame with a texture.
void Sprite::draw(DrawContext& context, const AffineTransform& nodeToWorld) {
    Canvas* canvas = Canvas::from(context);
    if (!canvas || !m_frame || !m_frame->getTexture()) {
        return;
    }
    // A trimmed frame sits inside the untrimmed box, moved by its offset (y up).
    const Rect rect = m_frame->getRect();
    const Size original = m_frame->getOriginalSize();
    Vec2 offset = m_frame->getOffset();
    // Flipping mirrors the picture about the centre of the untrimmed box, so the offset from that
    // centre changes sign too. Without this a trimmed frame would shift sideways when flipped.
    if (m_flippedX) {
        offset.x = -offset.x;
    }
    if (m_flippedY) {
        offset.y = -offset.y;
    }
    // Centres the trimmed part in the box, then adds the offset. A part of 60 by 40 in a box of
    // 100 by 80 with offset (10, -5) lands at (30, 15); flipped in x it lands at (10, 15), leaving
    // the margins exchanged.
    const Rect destination((original.width - rect.size.width) * 0.5f + offset.x,
                           (original.height - rect.size.height) * 0.5f + offset.y, rect.size.width,
                           rect.size.height);
    const Color3B color = getDisplayedColor();
    // The source is given in pixels and the destination in points, so the content scale affects
    // sharpness but not the size on screen.
    canvas->drawTexture(
        *m_frame->getTexture(), TextureRegion{m_frame->getRectInPixels(), m_frame->isRotated()},
        destination, nodeToWorld, Color4B{color.r, color.g, color.b, getDisplayedOpacity()},
        m_blend, m_flippedX, m_flippedY);
}

}  // namespace engine
