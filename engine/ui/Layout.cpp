/*
 * Draws a panel's background, clips its subtree and lines up its children. The clip is pushed in
 * beginSubtree and popped in endSubtree, which must come as a pair around the children. stackNodes
 * does the placing and moves nodes only along the stacking axis, leaving the other coordinate as
 * it was.
 */
#include "engine/ui/Layout.h"

#include <cmath>

namespace engine {

RefPtr<Layout> Layout::create() {
    return createInitialized<Layout>();
}

bool Layout::init() {
    if (!Widget::init()) {
        return false;
    }
    // Panels are placed by their corner, as the UI editor makes them.
    setAnchorPoint(Vec2());
    return true;
}

void Layout::draw(DrawContext& context, const AffineTransform& nodeToWorld) {
    Canvas* canvas = Canvas::from(context);
    if (canvas == nullptr) {
        return;
    }
    const Rect area(Vec2(), getContentSize());
    const std::uint8_t opacity = getDisplayedOpacity();
    if (m_backgroundType == BackGroundColorType::Solid) {
        const Color3B tint = getDisplayedColor();
        auto mix = [](unsigned char a, unsigned char b) {
            // Scales one channel by another, 255 leaving it unchanged: 200 with 128 gives 25600 /
            // 255, cut to 100.
            return static_cast<unsigned char>(a * b / 255);
        };
        canvas->fillRect(
            area, nodeToWorld,
            Color4B{mix(m_backgroundColor.r, tint.r), mix(m_backgroundColor.g, tint.g),
                    mix(m_backgroundColor.b, tint.b), mix(m_backgroundOpacity, opacity)});
    }
    m_backgroundPicture.draw(*canvas, area, nodeToWorld, getDisplayedColor(), opacity);
}

void Layout::beginSubtree(Canvas& canvas, const AffineTransform& nodeToWorld) {
    // Remembered so the pop matches the push even if clipping is switched while the children draw.
    m_clipPushed = m_clipping;
    if (m_clipPushed) {
        canvas.pushClipRect(Rect(Vec2(), getContentSize()), nodeToWorld);
    }
}

void Layout::endSubtree(Canvas& canvas) {
    if (m_clipPushed) {
        canvas.popClipRect();
        m_clipPushed = false;
    }
}

void Layout::arrangeChildren() {
    if (m_type == Type::Absolute) {
        return;
    }
    std::vector<Node*> nodes;
    for (const auto& child : getChildren()) {
        nodes.push_back(child.get());
    }
    stackNodes(nodes, getContentSize(), m_type == Type::Vertical, 0.0f);
}

float stackNodes(const std::vector<Node*>& nodes, const Size& size, bool vertical, float margin) {
    float used = 0.0f;
    bool first = true;
    for (Node* node : nodes) {
        if (!first) {
            used += margin;
        }
        first = false;
        // A node that ignores its anchor is placed by its lower left corner, the same as anchor
        // (0, 0).
        const Vec2 anchor =
            node->isIgnoreAnchorPointForPosition() ? Vec2() : node->getAnchorPoint();
        const float width = node->getContentSize().width * std::fabs(node->getScaleX());
        const float height = node->getContentSize().height * std::fabs(node->getScaleY());
        Vec2 position = node->getPosition();
        if (vertical) {
            // With height 200, 50 used, a node 40 high and anchor 0.5, y is 200 - 50 - 20 = 130,
            // so the node covers 110 to 150.
            position.y = size.height - used - (1.0f - anchor.y) * height;
            used += height;
        } else {
            position.x = used + anchor.x * width;
            used += width;
        }
        node->setPosition(position);
    }
    return used;
}

}  // namespace engine
