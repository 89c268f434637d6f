#pragma once

#include <functional>
#include <optional>

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Node.h"

namespace engine {

// Where a widget sits inside its parent when the parent is laid out (doLayout): a share of the
// parent's size and position, and optional distances from the parent's edges. Edges win over
// the percent position; with both edges of an axis and stretch set, the size follows the parent.
struct LayoutPolicy {
    std::optional<Vec2> sizePercent;                // (1, 1): the parent's size
    std::optional<Vec2> positionPercent;            // of the parent's size, placing the anchor
    std::optional<float> left, right, bottom, top;  // distances of the widget's edges
    bool stretchWidth = false;
    bool stretchHeight = false;

    bool isEmpty() const {
        return !sizePercent && !positionPercent && !left && !right && !bottom && !top;
    }
};

// A node that takes touches: press state, enabled and bright states, touch callbacks, and a size
// policy for layout. Touches come through one node-bound one-by-one listener that claims touches
// landing on the widget (inside every clipping ancestor) while it is enabled; it swallows them
// unless told otherwise. Widgets inside a scroll view pass their touches on to it, so a drag that
// starts on a button still scrolls the view (the button's press is then cancelled).
class Widget : public Node {
public:
    enum class TouchEventType { Began, Moved, Ended, Canceled };
    using TouchCallback = std::function<void(Widget*, TouchEventType)>;
    using ClickCallback = std::function<void(Widget*)>;

    static RefPtr<Widget> create();

    // Disabled widgets take no touches and are drawn with their disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // A dimmed widget still takes touches; the look is the renderer's.
    virtual void setBright(bool bright) { m_bright = bright; }
    bool isBright() const { return m_bright; }
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return m_swallowTouches; }
    // Whether touches go on to a scroll view above (on by default).
    void setPropagateTouchEvents(bool propagate) { m_propagateTouches = propagate; }
    bool isPropagateTouchEvents() const { return m_propagateTouches; }
    // Pressed and the touch still on the widget.
    bool isHighlighted() const { return m_highlighted; }

    // Every phase of a touch this widget claimed; Ended only when the touch ends on the widget,
    // Canceled when it ends elsewhere or a scroll view takes the touch over.
    void addTouchEventListener(TouchCallback callback) { m_touchCallback = std::move(callback); }
    // After Ended.
    void addClickEventListener(ClickCallback callback) { m_clickCallback = std::move(callback); }

    void setLayoutPolicy(const LayoutPolicy& policy) { m_layoutPolicy = policy; }
    const LayoutPolicy& getLayoutPolicy() const { return m_layoutPolicy; }
    // Applies this widget's policy against the parent's size.
    void applyLayoutPolicy(const Size& parentSize);

    // Containers place their children (lists, linear layouts) once the children's own
    // policies are applied; doLayout calls it bottom-up.
    virtual void arrangeChildren() {}

    // Layout work a container puts off until it is needed (a list places its items once,
    // however many were added since): done before the widget or anything inside it is drawn,
    // hit or measured. Safe to call at any time; nothing by default.
    virtual void settlePendingLayout() {}

    // A scroll view taking over a drag calls this on the widget the touch started on.
    void cancelTouch(Touch& touch);

    bool hitTest(const Vec2& worldPoint) const override;
    // False when some clipping ancestor (a scroll view) does not show the point.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // Containers with clipping show only their own rectangle.
    virtual bool isClippingEnabled() const { return false; }

    void onEnter() override;
    // Leaving the screen ends any press: the touch's end will not reach the widget.
    void onExit() override;
    void cleanup() override;

    Widget() = default;
    bool init() override;

protected:
    ~Widget() override;

    virtual bool onTouchBegan(Touch& touch, EventTouch& event);
    virtual void onTouchMoved(Touch& touch, EventTouch& event);
    virtual void onTouchEnded(Touch& touch, EventTouch& event);
    virtual void onTouchCancelled(Touch& touch, EventTouch& event);
    // The press state changed (buttons zoom and swap pictures).
    virtual void onPressStateChanged() {}
    // Touch-end on the widget, before the callbacks.
    virtual void onReleased() {}
    // A touch of a descendant, passed up; scroll views act on it, others pass it on.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch& touch);
    void propagateTouchEvent(TouchEventType type, Touch& touch);
    void setHighlighted(bool highlighted);

private:
    void registerTouchListener();
    void unregisterTouchListener();

    bool m_enabled = true;
    bool m_bright = true;
    bool m_touchEnabled = false;
    bool m_swallowTouches = true;
    bool m_propagateTouches = true;
    bool m_highlighted = false;
    bool m_touchCancelled = false;  // a scroll view took the current touch
    ListenerId m_listenerId = 0;
    TouchCallback m_touchCallback;
    ClickCallback m_clickCallback;
    LayoutPolicy m_layoutPolicy;
};

// Lays out the widgets under `root` against their parents' sizes, depth first: the step after
// giving a loaded layout the visible size.
void doLayout(Node* root);

}  // namespace engine
