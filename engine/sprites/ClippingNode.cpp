/*
 * Limits the drawing of a node's subtree to a rectangle, which comes either from a stencil node or
 * from a fixed region; setting one drops the other. beginSubtree() works out the rectangle and
 * pushes it on the canvas, and endSubtree() pops it.
 */
#include "engine/sprites/ClippingNode.h"

#include "engine/sprites/DrawNode.h"

namespace engine {

RefPtr<ClippingNode> ClippingNode::create() {
    return createInitialized<ClippingNode>();
}

RefPtr<ClippingNode> ClippingNode::create(const RefPtr<Node>& stencil) {
    return createInitialized<ClippingNode>(stencil);
}

ClippingNode::~ClippingNode() = default;

bool ClippingNode::init() {
    return true;
}

bool ClippingNode::init(const RefPtr<Node>& stencil) {
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(const RefPtr<Node>& stencil) {
    // The old stencil must exit before the pointer is replaced, as this node would no longer reach
    // it afterwards.
    if (m_stencil && isRunning() && m_stencil->isRunning()) {
        m_stencil->onExit();
    }
    m_stencil = stencil;
    m_region.reset();
    if (m_stencil && isRunning() && !m_stencil->isRunning()) {
        m_stencil->onEnter();
    }
}

void ClippingNode::setClippingRegion(const Rect& region) {
    // Must come before the assignment: setStencil() also resets m_region and would erase the new
    // region.
    setStencil(nullptr);
    m_region = region;
}

std::optional<Rect> ClippingNode::getClipRectInNodeSpace() const {
    if (!m_enabled) {
        return std::nullopt;
    }
    if (m_region) {
        return m_region;
    }
    if (!m_stencil) {
        return std::nullopt;
    }
    Rect local;
    if (auto* shapes = dynamic_cast<DrawNode*>(m_stencil.get())) {
        // A DrawNode without shapes yields an empty rectangle, not nullopt, so a clip is still
        // pushed.
        local = shapes->getShapesBounds();
    } else {
        local = Rect(Vec2(), m_stencil->getContentSize());
    }
    // The stencil sits under this node as if it were a child.
    return m_stencil->getNodeToParentTransform().apply(local);
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (m_stencil && !m_stencil->isRunning()) {
        m_stencil->onEnter();
    }
}

void ClippingNode::onExit() {
    if (m_stencil && m_stencil->isRunning()) {
        m_stencil->onExit();
    }
    Node::onExit();
}

void ClippingNode::beginSubtree(Canvas& canvas, const AffineTransform& nodeToWorld) {
    const std::optional<Rect> clip = getClipRectInNodeSpace();
    // Remembered so that pushes and pops stay paired even if clipping is switched while the
    // children draw.
    m_pushed = clip.has_value();
    if (m_pushed) {
        canvas.pushClipRect(*clip, nodeToWorld);
    }
}

void ClippingNode::endSubtree(Canvas& canvas) {
    if (m_pushed) {
        canvas.popClipRect();
        m_pushed = false;
    }
}

}  // namespace engine
