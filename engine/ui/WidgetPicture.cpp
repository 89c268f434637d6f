#include "engine/ui/WidgetPicture.h"

#include "engine/render/Canvas.h"
#include "engine/sprites/SpriteFrameCache.h"

namespace engine {

void WidgetPicture::setName(const std::string& name) {
    if (name != m_name) {
        m_name = name;
        m_sprite = nullptr;
        m_tried = false;
    }
}

Sprite* WidgetPicture::load() {
    if (!m_tried) {
        m_tried = true;
        if (!m_name.empty()) {
            m_sprite = SpriteFrameCache::getInstance().getSpriteFrameByName(m_name) != nullptr
                           ? Sprite::createWithSpriteFrameName(m_name)
                           : Sprite::create(m_name);
            if (m_sprite) {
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
    if (own.width <= 0.0f || own.height <= 0.0f) {
        return;
    }
    sprite->setPosition(destination.origin);
    sprite->setScale(destination.size.width / own.width, destination.size.height / own.height);
    sprite->setColor(color);
    sprite->setOpacity(opacity);
    canvas.drawSubtree(*sprite, nodeToWorld);
}

Color3B widgetTint(const Color3B& displayed, bool dimmed) {
    if (!dimmed) {
        return displayed;
    }
    auto dim = [](unsigned char c) { return static_cast<unsigned char>(c * 3 / 5); };
    return Color3B{dim(displayed.r), dim(displayed.g), dim(displayed.b)};
}

}  // namespace engine
