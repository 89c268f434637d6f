/*
 * Builds picture frames over a shared texture and converts their pixel measures to points. The
 * factories funnel into the one that takes a rectangle, which passes a null texture on as a null
 * frame, so a failed image load reaches the caller as null. The getters at the end divide the
 * stored pixels by the scale kept at construction.
 */
#include "engine/sprites/SpriteFrame.h"

#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace engine {

RefPtr<SpriteFrame> SpriteFrame::createWithTexture(const RefPtr<Texture>& texture) {
    if (!texture) {
        return nullptr;
    }
    const Size size = texture->getContentSizeInPixels();
    return createWithTexture(texture, Rect(Vec2(), size));
}

RefPtr<SpriteFrame> SpriteFrame::createWithTexture(const RefPtr<Texture>& texture,
                                                   const Rect& rectInPixels, bool rotated,
                                                   const Vec2& offsetInPixels,
                                                   const Size& originalSizeInPixels) {
    if (!texture) {
        return nullptr;
    }
    return makeRef<SpriteFrame>(texture, rectInPixels, rotated, offsetInPixels,
                                originalSizeInPixels);
}

RefPtr<SpriteFrame> SpriteFrame::create(const std::string& filename) {
    return createWithTexture(TextureCache::getInstance().addImage(filename));
}

RefPtr<SpriteFrame> SpriteFrame::create(const std::string& filename, const Rect& rectInPixels) {
    return createWithTexture(TextureCache::getInstance().addImage(filename), rectInPixels);
}

// A source size without a positive width and height gives way to the rectangle's size, so a frame
// cut without trim data counts as untrimmed. The scale is read once, and a later change in the
// Director leaves this frame's point sizes alone: at scale 2, 60x80 pixels stay 30x40 points.
SpriteFrame::SpriteFrame(RefPtr<Texture> texture, const Rect& rectInPixels, bool rotated,
                         const Vec2& offsetInPixels, const Size& originalSizeInPixels)
    : m_texture(std::move(texture)),
      m_rectInPixels(rectInPixels),
      m_rotated(rotated),
      m_offsetInPixels(offsetInPixels),
      m_originalSizeInPixels(originalSizeInPixels.width > 0.0f && originalSizeInPixels.height > 0.0f
                                 ? originalSizeInPixels
                                 : rectInPixels.size),
      m_contentScale(Director::getInstance()->getContentScaleFactor()) {}

Rect SpriteFrame::getRect() const {
    return Rect(m_rectInPixels.origin / m_contentScale,
                m_rectInPixels.size * (1.0f / m_contentScale));
}

Vec2 SpriteFrame::getOffset() const {
    return m_offsetInPixels / m_contentScale;
}

Size SpriteFrame::getOriginalSize() const {
    return m_originalSizeInPixels * (1.0f / m_contentScale);
}

}  // namespace engine
