#pragma once

#include <deque>
#include <functional>
#include <string_view>

#include "engine/ui/Layout.h"

namespace engine {

// A clipped window onto a larger inner container. Dragging moves the container; released with
// speed it glides on and slows down (inertia); pulled past an edge it moves at half the finger's
// pace and springs back when let go (bounce). Time comes from the scheduler's update, so a test
// that steps the Director sees the same motion every run.
//
// Children added to the view go into the inner container; getChildByName and the removal calls
// on the view itself look there too. The container's position is its bottom-left corner: in a
// vertical view y runs from (view height - inner height), the top shown, to 0, the bottom shown.
// Percents follow the UI editor: 0 is the top (left), 100 the bottom (right).
class ScrollView : public Layout {
public:
    enum class Direction { None, Vertical, Horizontal, Both };
    enum class EventType {
        ScrollToTop,
        ScrollToBottom,
        ScrollToLeft,
        ScrollToRight,
        Scrolling,
        BounceTop,
        BounceBottom,
        BounceLeft,
        BounceRight,
        ContainerMoved,
        ScrollingBegan,
        ScrollingEnded,
        AutoscrollEnded,
    };
    using ScrollCallback = std::function<void(ScrollView*, EventType)>;

    // How far (design units) a touch that began on a child must move before the view takes it.
    static constexpr float DRAG_THRESHOLD = 10.0f;
    static constexpr float BOUNCE_DURATION = 0.3f;
    // Release speed is measured over the last tenth of a second of the drag.
    static constexpr float VELOCITY_WINDOW = 0.1f;
    // Inertia loses this share of its speed per second (e-based), and much faster past an edge.
    static constexpr float INERTIA_DECAY = 3.0f;
    static constexpr float OUT_OF_BOUNDS_DECAY = 25.0f;
    // Below this speed (units per second) gliding stops.
    static constexpr float STOP_SPEED = 20.0f;

    static RefPtr<ScrollView> create();

    using Node::addChild;
    void addChild(const RefPtr<Node>& child, int localZOrder) override;
    void removeChild(Node* child, bool cleanup = true) override;
    using Node::removeChild;
    // Content lookups and removals (the container's children).
    Node* getChildByName(std::string_view name) const;
    template <class T>
    T* getChildByName(std::string_view name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    Node* getChildByTag(int tag) const;
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(std::string_view name, bool cleanup = true);
    void removeAllContent();

    Layout* getInnerContainer() const { return m_inner.get(); }
    // Never smaller than the view.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    Vec2 getInnerContainerPosition() const;
    // The positions the container takes with no bounce: the top/right shown at min.
    Vec2 getMinContainerPosition() const;
    Vec2 getMaxContainerPosition() const;

    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }
    void setBounceEnabled(bool enabled) { m_bounceEnabled = enabled; }
    bool isBounceEnabled() const { return m_bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { m_inertiaEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return m_inertiaEnabled; }
    // A thin bar along the right (bottom) edge while the content moves, fading out at rest.
    void setScrollBarEnabled(bool enabled) { m_scrollBarEnabled = enabled; }
    bool isScrollBarEnabled() const { return m_scrollBarEnabled; }
    // 0 (hidden) to 1; for drawing and tests.
    float getScrollBarVisibility() const { return m_scrollBarVisibility; }

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    // Glides there in `time` seconds, slowing down at the end when attenuated.
    void scrollToTop(float time, bool attenuated);
    void scrollToBottom(float time, bool attenuated);
    void scrollToLeft(float time, bool attenuated);
    void scrollToRight(float time, bool attenuated);
    void scrollToPercentVertical(float percent, float time, bool attenuated);
    void scrollToPercentHorizontal(float percent, float time, bool attenuated);
    void stopAutoScroll();
    bool isAutoScrolling() const { return m_autoScroll.active || m_inertia; }
    bool isDragging() const { return m_dragging; }
    void beginSubtree(Canvas& canvas, const AffineTransform& nodeToWorld) override;

    void addEventListener(ScrollCallback callback) { m_callback = std::move(callback); }

    void setContentSize(const Size& size) override;
    void update(float dt) override;
    void onEnter() override;
    // A drag in progress ends where it is; the view takes touches again once back.
    void onExit() override;
    void endSubtree(Canvas& canvas) override;

    ScrollView() = default;
    bool init() override;

protected:
    ~ScrollView() override = default;

    bool onTouchBegan(Touch& touch, EventTouch& event) override;
    void onTouchMoved(Touch& touch, EventTouch& event) override;
    void onTouchEnded(Touch& touch, EventTouch& event) override;
    void onTouchCancelled(Touch& touch, EventTouch& event) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch& touch) override;
    void notify(EventType type);
    // Whether a touch is being followed (the list reports item selection only without a drag).
    bool isTracking() const { return m_tracking; }

private:
    struct Sample {
        double time = 0.0;
        Vec2 position;
    };
    struct AutoScroll {
        bool active = false;
        Vec2 start;
        Vec2 target;
        float duration = 0.0f;
        float elapsed = 0.0f;
        bool attenuated = false;
    };

    // Whatever a subclass put off, done before the container's size or position is used.
    void settle() const { const_cast<ScrollView*>(this)->settlePendingLayout(); }
    void beginTracking(Touch& touch);
    void trackMove(Touch& touch, Widget* sender);
    void endTracking(Touch& touch);
    void dragBy(const Vec2& delta);
    // Moves the container and reports it (edges reached, scrolling).
    void moveContainerTo(const Vec2& position);
    Vec2 clampToBounds(const Vec2& position) const;
    bool isOutOfBounds(const Vec2& position) const;
    Vec2 axisMask() const;
    Vec2 releaseVelocity() const;
    void startAutoScroll(const Vec2& target, float time, bool attenuated);
    void startBounceBack();
    void finishMotion();

    RefPtr<Layout> m_inner;
    Direction m_direction = Direction::Vertical;
    bool m_bounceEnabled = false;
    bool m_inertiaEnabled = true;
    bool m_scrollBarEnabled = true;
    ScrollCallback m_callback;

    bool m_tracking = false;
    int m_trackedTouch = -1;
    bool m_trackedByChild = false;
    bool m_dragging = false;
    std::deque<Sample> m_samples;
    double m_clock = 0.0;

    bool m_inertia = false;
    Vec2 m_velocity;
    AutoScroll m_autoScroll;
    float m_scrollBarVisibility = 0.0f;
    float m_restTime = 0.0f;  // seconds since the content last moved
    AffineTransform m_lastNodeToWorld;
};

}  // namespace engine
