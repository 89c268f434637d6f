/*
 * Turns dispatcher touches into press state and callbacks, and places widgets by their layout
 * policies. A touch is claimed in onTouchBegan, and every later phase is first offered to the
 * ancestors, which may take it over through cancelTouch; m_touchCancelled then silences the rest
 * of that touch. The listener id ties the widget to the dispatcher, with 0 meaning no listener,
 * and must follow enabling, entering, cleanup and destruction. Layout is separate: doLayout walks
 * down applying policies and lets containers arrange their children on the way back up.
 */
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cmath>

namespace engine {

RefPtr<Widget> Widget::create() {
    return createInitialized<Widget>();
}

bool Widget::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// The listener's lambdas hold a bare `this`, so the listener must not outlive the widget.
Widget::~Widget() {
    unregisterTouchListener();
}

// The listener stays registered; onTouchBegan refuses new touches instead. A press under way loses
// its highlight, and onTouchEnded checks m_enabled again, so it cannot become a click while the
// widget stays disabled.
void Widget::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) {
        setHighlighted(false);
    }
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == m_touchEnabled) {
        return;
    }
    m_touchEnabled = enabled;
    if (enabled) {
        registerTouchListener();
    } else {
        unregisterTouchListener();
        setHighlighted(false);
    }
}

void Widget::setSwallowTouches(bool swallow) {
    m_swallowTouches = swallow;
    // A live listener has its own copy of the flag and must be told; without one, the stored value
    // is used at the next registration.
    if (m_listenerId != 0) {
        getEventDispatcher().setSwallowTouches(m_listenerId, swallow);
    }
}

// Can be called repeatedly: the id check prevents a second listener, which would deliver each
// touch twice. Both setTouchEnabled and onEnter rely on this.
void Widget::registerTouchListener() {
    if (m_listenerId != 0 || !m_touchEnabled) {
        return;
    }
    TouchListener listener;
    listener.onTouchBegan = [this](Touch& touch, EventTouch& event) {
        return onTouchBegan(touch, event);
    };
    listener.onTouchMoved = [this](Touch& touch, EventTouch& event) { onTouchMoved(touch, event); };
    listener.onTouchEnded = [this](Touch& touch, EventTouch& event) { onTouchEnded(touch, event); };
    listener.onTouchCancelled = [this](Touch& touch, EventTouch& event) {
        onTouchCancelled(touch, event);
    };
    listener.swallowTouches = m_swallowTouches;
    listener.requireHit = true;
    m_listenerId = getEventDispatcher().addTouchListener(std::move(listener), *this);
}

void Widget::unregisterTouchListener() {
    if (m_listenerId != 0) {
        getEventDispatcher().removeEventListener(m_listenerId);
        m_listenerId = 0;
    }
}

void Widget::onEnter() {
    // A widget removed with cleanup lost its listener; it takes touches again once back.
    registerTouchListener();
    Node::onEnter();
}

void Widget::onExit() {
    m_touchCancelled = false;
    setHighlighted(false);
    Node::onExit();
}

void Widget::cleanup() {
    Node::cleanup();  // removes the listener from the dispatcher
    // The listener is already gone, so the id is only forgotten. A stale id would make
    // registerTouchListener return early in onEnter and leave the widget deaf to touches.
    m_listenerId = 0;
    setHighlighted(false);
}

// The hook runs only on a real change, so a stream of moves inside the widget does not restart its
// press effect.
void Widget::setHighlighted(bool highlighted) {
    if (highlighted != m_highlighted) {
        m_highlighted = highlighted;
        onPressStateChanged();
    }
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // An item of a list whose layout is still pending is not where it will be drawn.
    for (Node* node = getParent(); node != nullptr; node = node->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(node)) {
            widget->settlePendingLayout();
        }
    }
    return Node::hitTest(worldPoint) && isClippingParentContainsPoint(worldPoint);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (const Node* node = getParent(); node != nullptr; node = node->getParent()) {
        const auto* widget = dynamic_cast<const Widget*>(node);
        // The qualified call tests just the ancestor's own rectangle. The virtual hitTest would
        // settle layouts and climb the same ancestors again, which this loop already visits.
        if (widget && widget->isClippingEnabled() && !widget->Node::hitTest(worldPoint)) {
            return false;
        }
    }
    return true;
}

bool Widget::onTouchBegan(Touch& touch, EventTouch&) {
    if (!m_enabled || !m_touchEnabled || !hitTest(touch.getLocation())) {
        return false;
    }
    // Must be cleared before the ancestors see the touch, because one of them may call cancelTouch
    // at once; the check before the callback depends on that.
    m_touchCancelled = false;
    setHighlighted(true);
    // The callback may remove or disable this widget; keep it alive to the end of the handler.
    RefPtr<Widget> self(this);
    propagateTouchEvent(TouchEventType::Began, touch);
    if (m_touchCallback && !m_touchCancelled) {
        m_touchCallback(this, TouchEventType::Began);
    }
    return true;
}

void Widget::onTouchMoved(Touch& touch, EventTouch&) {
    RefPtr<Widget> self(this);
    propagateTouchEvent(TouchEventType::Moved, touch);
    // The ancestor took the touch, now or earlier. cancelTouch has already reported Canceled, so
    // nothing more goes to the callback.
    if (m_touchCancelled) {
        return;
    }
    // The highlight follows the finger: sliding off drops it, sliding back restores it.
    setHighlighted(hitTest(touch.getLocation()));
    if (m_touchCallback) {
        m_touchCallback(this, TouchEventType::Moved);
    }
}

void Widget::onTouchEnded(Touch& touch, EventTouch&) {
    RefPtr<Widget> self(this);
    propagateTouchEvent(TouchEventType::Ended, touch);
    // Canceled was already delivered by cancelTouch, so the flag is just used up here.
    if (m_touchCancelled) {
        m_touchCancelled = false;
        return;
    }
    // Read before the highlight is cleared, since it depends on m_highlighted.
    const bool inside = m_highlighted && m_enabled && hitTest(touch.getLocation());
    setHighlighted(false);
    if (!inside) {
        if (m_touchCallback) {
            m_touchCallback(this, TouchEventType::Canceled);
        }
        return;
    }
    onReleased();
    if (m_touchCallback) {
        m_touchCallback(this, TouchEventType::Ended);
    }
    if (m_clickCallback) {
        m_clickCallback(this);
    }
}

void Widget::onTouchCancelled(Touch& touch, EventTouch&) {
    RefPtr<Widget> self(this);
    propagateTouchEvent(TouchEventType::Canceled, touch);
    if (m_touchCancelled) {
        m_touchCancelled = false;
        return;
    }
    setHighlighted(false);
    if (m_touchCallback) {
        m_touchCallback(this, TouchEventType::Canceled);
    }
}

// The flag is set before the callback runs, so a nested call returns at once and Canceled is
// reported once per touch.
void Widget::cancelTouch(Touch&) {
    if (m_touchCancelled) {
        return;
    }
    m_touchCancelled = true;
    setHighlighted(false);
    if (m_touchCallback) {
        m_touchCallback(this, TouchEventType::Canceled);
    }
}

// Hands the touch to the nearest widget above, skipping plain nodes. From there
// interceptTouchEvent carries it on, with the original sender kept so that an ancestor knows whose
// press to cancel.
void Widget::propagateTouchEvent(TouchEventType type, Touch& touch) {
    if (!m_propagateTouches) {
        return;
    }
    for (Node* node = getParent(); node != nullptr; node = node->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(node)) {
            widget->interceptTouchEvent(type, this, touch);
            return;
        }
    }
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch& touch) {
    // A widget with propagation off also stops touches coming up from its descendants.
    if (!m_propagateTouches) {
        return;
    }
    for (Node* node = getParent(); node != nullptr; node = node->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(node)) {
            widget->interceptTouchEvent(type, sender, touch);
            return;
        }
    }
}

// Size is settled first because the edge distances need it. With a parent 400 wide, left 20, right
// 30 and stretch, the width becomes 350; at anchor 0.5 and scale 1, x is 20 + 175 = 195.
void Widget::applyLayoutPolicy(const Size& parentSize) {
    const LayoutPolicy& policy = m_layoutPolicy;
    if (policy.isEmpty()) {
        return;
    }
    Size size = getContentSize();
    if (policy.sizePercent) {
        size = Size(parentSize.width * policy.sizePercent->x,
                    parentSize.height * policy.sizePercent->y);
    }
    // Stretch overrides the percent size on its axis; margins wider than the parent give 0, not a
    // negative size.
    if (policy.stretchWidth && policy.left && policy.right) {
        size.width = std::max(0.0f, parentSize.width - *policy.left - *policy.right);
    }
    if (policy.stretchHeight && policy.bottom && policy.top) {
        size.height = std::max(0.0f, parentSize.height - *policy.bottom - *policy.top);
    }
    if (!(size == getContentSize())) {
        setContentSize(size);
    }
    Vec2 position = getPosition();
    if (policy.positionPercent) {
        position = Vec2(parentSize.width * policy.positionPercent->x,
                        parentSize.height * policy.positionPercent->y);
    }
    // When the anchor is ignored, the position means the lower-left corner, hence a zero anchor.
    const Vec2 anchor = isIgnoreAnchorPointForPosition() ? Vec2() : getAnchorPoint();
    // Edge distances are measured to the scaled widget; the absolute value keeps a mirrored one
    // from getting a negative extent.
    const float width = size.width * std::fabs(getScaleX());
    const float height = size.height * std::fabs(getScaleY());
    if (policy.left) {
        position.x = *policy.left + anchor.x * width;
    } else if (policy.right) {
        // Used only without a left distance. Parent 400, right 30, width 100 and anchor 0.5 give
        // 400 - 30 - 50 = 320.
        position.x = parentSize.width - *policy.right - (1.0f - anchor.x) * width;
    }
    if (policy.bottom) {
        position.y = *policy.bottom + anchor.y * height;
    } else if (policy.top) {
        position.y = parentSize.height - *policy.top - (1.0f - anchor.y) * height;
    }
    setPosition(position);
}

namespace {

// A child's policy is applied before descending, since its new size is what its own children are
// measured against. The node arranges its children last, when their sizes are final.
void layOutSubtree(Node* node) {
    // A copy that holds references, so layout code may add or remove children without upsetting
    // the loop.
    const std::vector<RefPtr<Node>> children = node->getChildren();
    for (const auto& child : children) {
        if (auto* widget = dynamic_cast<Widget*>(child.get())) {
            widget->applyLayoutPolicy(node->getContentSize());
        }
        layOutSubtree(child.get());
    }
    if (auto* widget = dynamic_cast<Widget*>(node)) {
        widget->arrangeChildren();
    }
}

}  // namespace

// The root's own policy is not applied, so its size must be set beforehand; a null root is
// ignored.
void doLayout(Node* root) {
    if (root != nullptr) {
        layOutSubtree(root);
    }
}

}  // namespace engine
