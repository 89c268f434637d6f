/*
 * Scrolls children by moving one inner container under a clipped view. Added children land in that
 * container, and touches arrive either from the view itself or through interceptTouchEvent when a
 * child was touched; both feed beginTracking, trackMove and endTracking. Release leads to a glide,
 * a bounce back or rest, and update() steps glides and timed scrolls. Drags, glides, jumps and
 * timed scrolls go through moveContainerTo, which raises the edge and scrolling events. Positions
 * in bounds run from a minimum at or below zero up to zero, y pointing up, so the lowest y shows
 * the top of the content.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Easing.h"

namespace engine {

RefPtr<ScrollView> ScrollView::create() {
    return createInitialized<ScrollView>();
}

bool ScrollView::init() {
    if (!Layout::init()) {
        return false;
    }
    m_inner = Layout::create();
    m_inner->setName("innerContainer");
    // Node::addChild is called directly because m_inner is already set: this class's addChild
    // would try to put the container inside itself.
    Node::addChild(m_inner, 0);
    setClippingEnabled(true);
    setTouchEnabled(true);
    // Nested views would both scroll; the outer one does not hear the inner one's drags.
    setPropagateTouchEvents(false);
    return true;
}

void ScrollView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
}

void ScrollView::onExit() {
    // The end of a touch may not arrive once the view has left, and a leftover m_tracking would
    // make onTouchBegan refuse the next touch.
    m_tracking = false;
    m_trackedTouch = -1;
    m_dragging = false;
    m_samples.clear();
    stopAutoScroll();
    Layout::onExit();
}

void ScrollView::beginSubtree(Canvas& canvas, const AffineTransform& nodeToWorld) {
    settle();  // before the children are drawn
    // Kept for endSubtree, which draws the scroll bars but is given no transform.
    m_lastNodeToWorld = nodeToWorld;
    Layout::beginSubtree(canvas, nodeToWorld);
}

// Draws the bars after the children, so they lie on top, and before Layout::endSubtree pops the
// clip, so clipping still applies to them.
void ScrollView::endSubtree(Canvas& canvas) {
    const Size& view = getContentSize();
    const Size& inner = m_inner->getContentSize();
    if (m_scrollBarEnabled && m_scrollBarVisibility > 0.0f) {
        constexpr float BAR_WIDTH = 8.0f;
        constexpr float BAR_MARGIN = 4.0f;
        const auto alpha = static_cast<unsigned char>(160.0f * m_scrollBarVisibility *
                                                      getDisplayedOpacity() / 255.0f);
        const Color4B color{255, 255, 255, alpha};
        const Vec2 position = m_inner->getPosition();
        const Vec2 mask = axisMask();
        if (mask.y != 0.0f && inner.height > view.height) {
            const float length =
                std::max(BAR_WIDTH * 3.0f, view.height * view.height / inner.height);
            const float travel = view.height - length;
            const float share = std::clamp(-position.y / (inner.height - view.height), 0.0f, 1.0f);
            canvas.fillRect(Rect(view.width - BAR_WIDTH - BAR_MARGIN, travel * (1.0f - share),
                                 BAR_WIDTH, length),
                            m_lastNodeToWorld, color);
        }
        if (mask.x != 0.0f && inner.width > view.width) {
            // The bar is to the view as the view is to the content, but never under 24 units. View
            // 200 and content 800 give a bar of 50 and a travel of 150; with the container at x
            // -300 the share is 300 / 600, so the bar starts at 75. The clamp holds it in place
            // while the content is pulled past an edge.
            const float length = std::max(BAR_WIDTH * 3.0f, view.width * view.width / inner.width);
            const float travel = view.width - length;
            const float share = std::clamp(-position.x / (inner.width - view.width), 0.0f, 1.0f);
            canvas.fillRect(Rect(travel * share, BAR_MARGIN, length, BAR_WIDTH), m_lastNodeToWorld,
                            color);
        }
    }
    Layout::endSubtree(canvas);
}

void ScrollView::addChild(const RefPtr<Node>& child, int localZOrder) {
    if (!m_inner) {
        Node::addChild(child, localZOrder);
        return;
    }
    m_inner->addChild(child, localZOrder);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // Children given to addChild have the container as parent, so the call is passed on; whatever
    // hangs on the view itself takes the base path.
    if (child != nullptr && m_inner && child->getParent() == m_inner.get()) {
        m_inner->removeChild(child, cleanup);
        return;
    }
    Node::removeChild(child, cleanup);
}

// Names and tags are looked up among the container's children, since addChild puts them there;
// these calls need init() to have run.
Node* ScrollView::getChildByName(std::string_view name) const {
    return m_inner->getChildByName(name);
}

Node* ScrollView::getChildByTag(int tag) const {
    return m_inner->getChildByTag(tag);
}

void ScrollView::removeChildByTag(int tag, bool cleanup) {
    m_inner->removeChildByTag(tag, cleanup);
}

void ScrollView::removeChildByName(std::string_view name, bool cleanup) {
    m_inner->removeChildByName(name, cleanup);
}

void ScrollView::removeAllContent() {
    m_inner->removeAllChildren();
}

void ScrollView::setContentSize(const Size& size) {
    const float oldHeight = getContentSize().height;
    Layout::setContentSize(size);
    if (!m_inner) {
        return;
    }
    // Keep the distance between the content's top and the view's top.
    Vec2 position = m_inner->getPosition();
    // A view growing from 100 to 150 moves a container of height 300 from y -200 to -150, which is
    // again the minimum, so the top stays in sight.
    position.y += size.height - oldHeight;
    m_inner->setPosition(position);
    setInnerContainerSize(m_inner->getContentSize());
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size& view = getContentSize();
    // The container is never smaller than the view, so short content has no room to scroll.
    const Size fitted(std::max(size.width, view.width), std::max(size.height, view.height));
    const float oldHeight = m_inner->getContentSize().height;
    m_inner->setContentSize(fitted);
    Vec2 position = m_inner->getPosition();
    // Growing downward keeps the top fixed: a container at y -200 growing from 300 to 400 moves to
    // -300, and its top stays at 100.
    position.y += oldHeight - fitted.height;
    m_inner->setPosition(position);
}

const Size& ScrollView::getInnerContainerSize() const {
    settle();
    return m_inner->getContentSize();
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    settle();
    moveContainerTo(position);
}

Vec2 ScrollView::getInnerContainerPosition() const {
    settle();
    return m_inner->getPosition();
}

Vec2 ScrollView::getMinContainerPosition() const {
    settle();
    const Size& view = getContentSize();
    const Size& inner = m_inner->getContentSize();
    // A view of 100 over content of 300 gives -200. The cap at zero keeps the minimum at or below
    // the maximum, which std::clamp requires in clampToBounds.
    return Vec2(std::min(0.0f, view.width - inner.width),
                std::min(0.0f, view.height - inner.height));
}

Vec2 ScrollView::getMaxContainerPosition() const {
    return Vec2();
}

Vec2 ScrollView::clampToBounds(const Vec2& position) const {
    const Vec2 low = getMinContainerPosition();
    const Vec2 high = getMaxContainerPosition();
    return Vec2(std::clamp(position.x, low.x, high.x), std::clamp(position.y, low.y, high.y));
}

bool ScrollView::isOutOfBounds(const Vec2& position) const {
    return !(clampToBounds(position) == position);
}

Vec2 ScrollView::axisMask() const {
    switch (m_direction) {
        case Direction::Vertical:
            return Vec2(0.0f, 1.0f);
        case Direction::Horizontal:
            return Vec2(1.0f, 0.0f);
        case Direction::Both:
            return Vec2(1.0f, 1.0f);
        case Direction::None:
            break;
    }
    return Vec2();
}

void ScrollView::notify(EventType type) {
    if (m_callback) {
        // The extra reference keeps the view alive until the handler returns, even if the handler
        // drops the last other one.
        RefPtr<ScrollView> self(this);
        m_callback(this, type);
    }
}

void ScrollView::moveContainerTo(const Vec2& position) {
    const Vec2 before = m_inner->getPosition();
    if (position == before) {
        return;
    }
    m_inner->setPosition(position);
    m_scrollBarVisibility = 1.0f;
    m_restTime = 0.0f;
    const Vec2 low = getMinContainerPosition();
    const Vec2 high = getMaxContainerPosition();
    const Vec2 mask = axisMask();
    // Each edge is reported once, when the container reaches it.
    if (mask.y != 0.0f) {
        // With a minimum of -200, moving from -190 to -210 reports the top and going on to -220
        // does not, because both the old and the new position are tested.
        if (position.y <= low.y && before.y > low.y) {
            notify(EventType::ScrollToTop);
        }
        if (position.y >= high.y && before.y < high.y) {
            notify(EventType::ScrollToBottom);
        }
    }
    if (mask.x != 0.0f) {
        if (position.x >= high.x && before.x < high.x) {
            notify(EventType::ScrollToLeft);
        }
        if (position.x <= low.x && before.x > low.x) {
            notify(EventType::ScrollToRight);
        }
    }
    notify(EventType::Scrolling);
    notify(EventType::ContainerMoved);
}

void ScrollView::jumpToPercentVertical(float percent) {
    const float share = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    // Read first because it settles a pending layout, which may move or resize the container used
    // below.
    const float low = getMinContainerPosition().y;
    stopAutoScroll();
    // Zero percent is the top, the minimum y. With a minimum of -200, 25 percent gives -200 + 50 =
    // -150.
    moveContainerTo(Vec2(m_inner->getPositionX(), low - low * share));
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    const float share = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    const float low = getMinContainerPosition().x;
    stopAutoScroll();
    moveContainerTo(Vec2(low * share, m_inner->getPositionY()));
}

void ScrollView::jumpToTop() {
    jumpToPercentVertical(0.0f);
}
void ScrollView::jumpToBottom() {
    jumpToPercentVertical(100.0f);
}
void ScrollView::jumpToLeft() {
    jumpToPercentHorizontal(0.0f);
}
void ScrollView::jumpToRight() {
    jumpToPercentHorizontal(100.0f);
}

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated) {
    const float share = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    const float low = getMinContainerPosition().y;
    startAutoScroll(Vec2(m_inner->getPositionX(), low - low * share), time, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated) {
    const float share = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    const float low = getMinContainerPosition().x;
    startAutoScroll(Vec2(low * share, m_inner->getPositionY()), time, attenuated);
}

void ScrollView::scrollToTop(float time, bool attenuated) {
    scrollToPercentVertical(0.0f, time, attenuated);
}
void ScrollView::scrollToBottom(float time, bool attenuated) {
    scrollToPercentVertical(100.0f, time, attenuated);
}
void ScrollView::scrollToLeft(float time, bool attenuated) {
    scrollToPercentHorizontal(0.0f, time, attenuated);
}
void ScrollView::scrollToRight(float time, bool attenuated) {
    scrollToPercentHorizontal(100.0f, time, attenuated);
}

void ScrollView::startAutoScroll(const Vec2& target, float time, bool attenuated) {
    m_inertia = false;
    if (!(time > 0.0f)) {  // zero, negative or NaN: go there now
        m_autoScroll.active = false;
        moveContainerTo(target);
        notify(EventType::AutoscrollEnded);
        return;
    }
    // Start and target are fixed here, so a resize during the scroll does not alter where it ends.
    m_autoScroll = AutoScroll{true, m_inner->getPosition(), target, time, 0.0f, attenuated};
}

void ScrollView::stopAutoScroll() {
    m_autoScroll.active = false;
    m_inertia = false;
    m_velocity = Vec2();
}

void ScrollView::startBounceBack() {
    const Vec2 position = m_inner->getPosition();
    const Vec2 target = clampToBounds(position);
    // A position below the minimum y means the content was pulled down past its top; the target is
    // the nearest point in bounds.
    if (position.y < target.y) {
        notify(EventType::BounceTop);
    } else if (position.y > target.y) {
        notify(EventType::BounceBottom);
    }
    if (position.x > target.x) {
        notify(EventType::BounceLeft);
    } else if (position.x < target.x) {
        notify(EventType::BounceRight);
    }
    startAutoScroll(target, BOUNCE_DURATION, true);
}

void ScrollView::finishMotion() {
    notify(EventType::AutoscrollEnded);
    notify(EventType::ScrollingEnded);
}

void ScrollView::update(float dt) {
    settle();  // once a frame, drawn or not
    Layout::update(dt);
    if (!(dt > 0.0f)) {
        return;
    }
    // The clock moves only here, so samples taken between two updates share one time, and
    // releaseVelocity must allow for no elapsed time.
    m_clock += dt;
    // The bar stays a moment after the content stops, then fades out over a quarter second.
    constexpr float BAR_HOLD = 0.6f;
    constexpr float BAR_FADE = 0.25f;
    m_restTime += dt;
    if (!m_dragging && m_restTime > BAR_HOLD) {
        // At a rest of 0.7 this gives 1 - 0.1 / 0.25 = 0.6. moveContainerTo resets the rest time,
        // so movement keeps the bar fully shown.
        m_scrollBarVisibility = std::max(0.0f, 1.0f - (m_restTime - BAR_HOLD) / BAR_FADE);
    }
    if (m_dragging) {
        return;
    }
    if (m_autoScroll.active) {
        AutoScroll& scroll = m_autoScroll;
        scroll.elapsed += dt;
        // A linear scroll from -200 to 0 over 2 seconds has t = 0.25 after half a second, so it
        // stands at -150. The cap on t makes the last step land on the target.
        const float t = std::min(1.0f, scroll.elapsed / scroll.duration);
        const float eased = scroll.attenuated ? easing::cubicOut(t) : t;
        const Vec2 target = scroll.target;
        moveContainerTo(scroll.start + (target - scroll.start) * eased);
        if (t >= 1.0f && m_autoScroll.active) {
            m_autoScroll.active = false;
            finishMotion();
        }
        return;
    }
    if (!m_inertia) {
        return;
    }
    Vec2 position = m_inner->getPosition() + m_velocity * dt;
    // The exponential makes the speed loss depend on time passed, not on frame count: two half
    // steps slow the glide as much as one whole step at the same rate. Past an edge a different
    // rate applies.
    const float decay =
        std::exp(-(isOutOfBounds(position) ? OUT_OF_BOUNDS_DECAY : INERTIA_DECAY) * dt);
    // Without bounce the glide ends at the edge: the zero speed falls under STOP_SPEED below and
    // finishes the motion in this step.
    if (!m_bounceEnabled && isOutOfBounds(position)) {
        position = clampToBounds(position);
        m_velocity = Vec2();
    }
    m_velocity = m_velocity * decay;
    moveContainerTo(position);
    if (!m_inertia) {
        return;  // a scroll handler stopped it
    }
    if (m_velocity.length() < STOP_SPEED) {
        m_inertia = false;
        if (isOutOfBounds(m_inner->getPosition())) {
            startBounceBack();
        } else {
            finishMotion();
        }
    }
}

bool ScrollView::onTouchBegan(Touch& touch, EventTouch& event) {
    settle();
    // One touch is followed at a time; a second finger is refused while the first is tracked,
    // whether that one started on the view or on a child.
    if (m_tracking || !Layout::onTouchBegan(touch, event)) {
        return false;
    }
    m_trackedByChild = false;
    beginTracking(touch);
    return true;
}

void ScrollView::onTouchMoved(Touch& touch, EventTouch& event) {
    Layout::onTouchMoved(touch, event);
    if (!m_trackedByChild) {
        trackMove(touch, this);
    }
}

void ScrollView::onTouchEnded(Touch& touch, EventTouch& event) {
    Layout::onTouchEnded(touch, event);
    if (!m_trackedByChild) {
        endTracking(touch);
    }
}

void ScrollView::onTouchCancelled(Touch& touch, EventTouch& event) {
    Layout::onTouchCancelled(touch, event);
    if (!m_trackedByChild) {
        endTracking(touch);
    }
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch& touch) {
    settle();
    if (!isEnabled() || !isTouchEnabled() || m_direction == Direction::None) {
        return;
    }
    switch (type) {
        case TouchEventType::Began:
            if (!m_tracking) {
                m_trackedByChild = true;
                beginTracking(touch);
            }
            break;
        case TouchEventType::Moved:
            if (m_tracking && m_trackedByChild && touch.getId() == m_trackedTouch) {
                trackMove(touch, sender);
            }
            break;
        case TouchEventType::Ended:
        case TouchEventType::Canceled:
            if (m_tracking && m_trackedByChild && touch.getId() == m_trackedTouch) {
                endTracking(touch);
            }
            break;
    }
}

void ScrollView::beginTracking(Touch& touch) {
    // A touch catches a gliding view where it is.
    stopAutoScroll();
    m_tracking = true;
    m_trackedTouch = touch.getId();
    m_dragging = false;
    m_samples.clear();
    m_samples.push_back({m_clock, m_inner->getPosition()});
}

void ScrollView::trackMove(Touch& touch, Widget* sender) {
    if (!m_tracking || touch.getId() != m_trackedTouch) {
        return;
    }
    // Both points are converted, so the delta is in the view's own units and the content keeps up
    // with the finger even when the view is scaled.
    const Vec2 delta =
        convertToNodeSpace(touch.getLocation()) - convertToNodeSpace(touch.getPreviousLocation());
    if (!m_dragging) {
        const Vec2 moved =
            convertToNodeSpace(touch.getLocation()) - convertToNodeSpace(touch.getStartLocation());
        const Vec2 mask = axisMask();
        const float along = Vec2(moved.x * mask.x, moved.y * mask.y).length();
        // On a child the finger must first travel DRAG_THRESHOLD along a scrolling axis, so small
        // movements stay taps; a touch on the view itself drags at once.
        if (sender != this && along < DRAG_THRESHOLD) {
            return;
        }
        m_dragging = true;
        if (sender != this) {
            sender->cancelTouch(touch);
        }
        notify(EventType::ScrollingBegan);
    }
    // Only the latest step is applied, so the content does not jump by the distance spent reaching
    // the threshold.
    dragBy(delta);
}

void ScrollView::dragBy(const Vec2& rawDelta) {
    const Vec2 mask = axisMask();
    Vec2 delta(rawDelta.x * mask.x, rawDelta.y * mask.y);
    const Vec2 current = m_inner->getPosition();
    Vec2 next = current + delta;
    if (m_bounceEnabled) {
        // Past an edge the content follows at half pace, further away only.
        const Vec2 bound = clampToBounds(next);
        // From an edge at 0, a step of 10 outward becomes 5. From 20 back by 10 the distance
        // shrinks, so the full step applies.
        if (next.x != bound.x && std::fabs(next.x - bound.x) > std::fabs(current.x - bound.x)) {
            next.x = current.x + delta.x * 0.5f;
        }
        if (next.y != bound.y && std::fabs(next.y - bound.y) > std::fabs(current.y - bound.y)) {
            next.y = current.y + delta.y * 0.5f;
        }
    } else {
        next = clampToBounds(next);
    }
    moveContainerTo(next);
    m_samples.push_back({m_clock, m_inner->getPosition()});
    // The second sample is tested, not the first, so one at least a window old stays at the front
    // as the reference for releaseVelocity.
    while (m_samples.size() > 2 && m_samples[1].time <= m_clock - VELOCITY_WINDOW) {
        m_samples.pop_front();
    }
}

Vec2 ScrollView::releaseVelocity() const {
    if (m_samples.empty()) {
        return Vec2();
    }
    // The latest sample at least a window old, or the oldest: a finger that rested before
    // letting go gives (almost) no speed.
    const Sample& last = m_samples.back();
    const Sample* reference = &m_samples.front();
    for (const Sample& sample : m_samples) {
        if (sample.time <= m_clock - VELOCITY_WINDOW) {
            reference = &sample;
        }
    }
    // Time runs to now, not to the last sample, so a pause before the release lowers the speed.
    const double elapsed = m_clock - reference->time;
    if (elapsed <= 0.0) {
        return Vec2();
    }
    return (last.position - reference->position) / static_cast<float>(elapsed);
}

void ScrollView::endTracking(Touch& touch) {
    if (!m_tracking || touch.getId() != m_trackedTouch) {
        return;
    }
    m_tracking = false;
    m_trackedTouch = -1;
    const bool wasDragging = m_dragging;
    m_dragging = false;
    if (!wasDragging) {
        return;
    }
    m_restTime = 0.0f;  // the bar fades from the release, not from the last move
    if (isOutOfBounds(m_inner->getPosition())) {
        startBounceBack();
        return;
    }
    const Vec2 velocity = m_inertiaEnabled ? releaseVelocity() : Vec2();
    // ScrollingEnded is raised below only when the content is already at rest; after a glide or a
    // bounce finishMotion raises it.
    if (velocity.length() >= STOP_SPEED) {
        m_velocity = velocity;
        m_inertia = true;
        return;
    }
    notify(EventType::ScrollingEnded);
}

}  // namespace engine
