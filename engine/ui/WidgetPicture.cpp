/*
 * Draws one named picture for a widget, either stretched whole or cut into nine slices. Both ways
 * go through load, which makes a single sprite on first need and remembers failure as well as
 * success until the name changes. Whole pictures are drawn by repositioning and rescaling that
 * sprite, while slices are taken straight from its texture. Sizes are worked out in points and
 * turned back into pixels only for the texture regions.
 */
#include "engine/ui/WidgetPicture.h"

#include <algorithm>

#include "engine/render/Canvas.h"
#include "engine/sprites/SpriteFrameCache.h"

namespace engine {

// Setting the same name keeps the loaded sprite; a new name drops it and allows one fresh attempt.
void WidgetPicture::setName(const std::string& name) {
    if (name != m_name) {
        m_name = name;
        m_sprite = nullptr;
        m_tried = false;
    }
}

// Marked as tried before the attempt, so a missing picture is not looked up again on every frame.
// The pointer belongs to m_sprite and is good only until the name changes.
Sprite* WidgetPicture::load() {
    if (!m_tried) {
        m_tried = true;
        if (!m_name.empty()) {
            m_sprite = SpriteFrameCache::getInstance().getSpriteFrameByName(m_name) != nullptr
                           ? Sprite::createWithSpriteFrameName(m_name)
                           : Sprite::create(m_name);
            if (m_sprite) {
                // With a zero anchor, the sprite's position is its lower-left corner, which draw
                // sets to the destination's origin.
                m_sprite->setAnchorPoint(Vec2());
            }
        }
    }
    return m_sprite.get();
}

std::optional<Size> WidgetPicture::getSize() {
    Sprite* sprite = load();
    if (sprite == nullptr) {
        return std::nullopt;
    }
    return sprite->getContentSize();
}

void WidgetPicture::draw(Canvas& canvas, const Rect& destination,
                         const AffineTransform& nodeToWorld, const Color3B& color,
                         std::uint8_t opacity) {
    Sprite* sprite = load();
    if (sprite == nullptr || destination.size.width <= 0.0f || destination.size.height <= 0.0f) {
        return;
    }
    const Size& own = sprite->getContentSize();
    // The sprite's own size is the divisor below, so an empty picture must stop here.
    if (own.width <= 0.0f || own.height <= 0.0f) {
        return;
    }
    sprite->setPosition(destination.origin);
    // A picture 50 wide drawn into 200 gets a horizontal scale of 4. Position, scale, colour and
    // opacity are all overwritten on each draw, so nothing carries over from the last one.
    sprite->setScale(destination.size.width / own.width, destination.size.height / own.height);
    sprite->setColor(color);
    sprite->setOpacity(opacity);
    canvas.drawSubtree(*sprite, nodeToWorld);
}

void WidgetPicture::drawNineSlice(Canvas& canvas, const Rect& destination, const Rect& capInsets,
                                  const AffineTransform& nodeToWorld, const Color3B& color,
                                  std::uint8_t opacity) {
    Sprite* sprite = load();
    SpriteFrame* frame = sprite != nullptr ? sprite->getSpriteFrame() : nullptr;
    // The slice arithmetic assumes the frame's rectangle is the whole upright picture: not
    // rotated, no offset, and an original size that is either unset or equal to the rectangle.
    const bool sliceable = frame != nullptr && frame->getTexture() != nullptr &&
                           !frame->isRotated() && frame->getOffsetInPixels() == Vec2() &&
                           (frame->getOriginalSizeInPixels() == Size() ||
                            frame->getOriginalSizeInPixels() == frame->getRectInPixels().size);
    if (!sliceable) {
        draw(canvas, destination, nodeToWorld, color, opacity);
        return;
    }
    const Rect& pixels = frame->getRectInPixels();
    // Pixels per point: 90 pixels at scale 2 are 45 points. A scale that is not positive counts as
    // 1.
    const float scale = frame->getContentScale() > 0.0f ? frame->getContentScale() : 1.0f;
    const float width = pixels.size.width / scale;
    const float height = pixels.size.height / scale;
    const bool thirds = capInsets.size.width <= 0.0f || capInsets.size.height <= 0.0f;
    // Insets name the middle part, so the far borders are what remains. Width 45 with a middle at
    // 10, 20 wide, gives left 10 and right 15. If either middle dimension is empty, both axes use
    // thirds.
    float left = thirds ? width / 3.0f : std::clamp(capInsets.origin.x, 0.0f, width);
    float top = thirds ? height / 3.0f : std::clamp(capInsets.origin.y, 0.0f, height);
    float right = thirds ? width / 3.0f : std::max(0.0f, width - left - capInsets.size.width);
    float bottom = thirds ? height / 3.0f : std::max(0.0f, height - top - capInsets.size.height);
    // Source columns and rows in points (rows from the top), destination ones in node units
    // (rows from the bottom); corners shrink together when the destination is too small.
    const float dw = destination.size.width;
    const float dh = destination.size.height;
    // Borders of 10 and 15 in a width of 20 shrink by 0.8 to 8 and 12, leaving no middle. The sum
    // is checked above zero to avoid dividing by it.
    const float shrinkX = left + right > dw && left + right > 0.0f ? dw / (left + right) : 1.0f;
    const float shrinkY = top + bottom > dh && top + bottom > 0.0f ? dh / (top + bottom) : 1.0f;
    const float srcX[4] = {0.0f, left, width - right, width};
    const float srcY[4] = {0.0f, top, height - bottom, height};
    const float dstX[4] = {0.0f, left * shrinkX, dw - right * shrinkX, dw};
    // Runs downwards because row 0 is the picture's top while node y grows upwards; this is why
    // the height below subtracts the next entry and the slice's origin uses row + 1.
    const float dstY[4] = {dh, dh - top * shrinkY, bottom * shrinkY, 0.0f};
    const Color4B tint{color.r, color.g, color.b, opacity};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const float sw = srcX[column + 1] - srcX[column];
            const float sh = srcY[row + 1] - srcY[row];
            const float w = dstX[column + 1] - dstX[column];
            const float h = dstY[row] - dstY[row + 1];
            // Zero insets or a fully shrunk middle leave empty slices, which are skipped.
            if (sw <= 0.0f || sh <= 0.0f || w <= 0.0f || h <= 0.0f) {
                continue;
            }
            const TextureRegion region{
                Rect(pixels.origin.x + srcX[column] * scale, pixels.origin.y + srcY[row] * scale,
                     sw * scale, sh * scale),
                false};
            canvas.drawTexture(*frame->getTexture(), region,
                               Rect(destination.origin.x + dstX[column],
                                    destination.origin.y + dstY[row + 1], w, h),
                               nodeToWorld, tint);
        }
    }
}

Color3B widgetTint(const Color3B& displayed, bool dimmed) {
    if (!dimmed) {
        return displayed;
    }
    // Keeps 60 percent, rounded down: 255 becomes 153. The product is computed as int, so 765 does
    // not overflow a byte.
    auto dim = [](unsigned char c) { return static_cast<unsigned char>(c * 3 / 5); };
    return Color3B{dim(displayed.r), dim(displayed.g), dim(displayed.b)};
}

}  // namespace engine
