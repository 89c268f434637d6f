#pragma once

#include <functional>

#include "engine/events/EventTarget.h"
#include "engine/events/KeyCode.h"
#include "engine/events/Touch.h"

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Passed to touch handlers; the current target is the node the listener is bound to (null for
// fixed-priority listeners).
class EventTouch {
public:
    explicit EventTouch(TouchPhase phase) : m_phase(phase) {}
    TouchPhase getPhase() const { return m_phase; }
    EventTarget* getCurrentTarget() const { return m_currentTarget; }
    void setCurrentTarget(EventTarget* target) { m_currentTarget = target; }

private:
    TouchPhase m_phase;
    EventTarget* m_currentTarget = nullptr;
};

// Passed to key handlers; stopPropagation() keeps the key from the listeners after this one.
class EventKeyboard {
public:
    EventKeyboard(KeyCode key, bool pressed) : m_key(key), m_pressed(pressed) {}
    KeyCode getKeyCode() const { return m_key; }
    bool isPressed() const { return m_pressed; }
    void stopPropagation() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }
    EventTarget* getCurrentTarget() const { return m_currentTarget; }
    void setCurrentTarget(EventTarget* target) { m_currentTarget = target; }

private:
    KeyCode m_key;
    bool m_pressed;
    bool m_stopped = false;
    EventTarget* m_currentTarget = nullptr;
};

// One-by-one touch handling: each touch is offered to listeners in order until one claims it
// by returning true from onTouchBegan; only the claimers hear its moves and its end. A claimer
// that swallows keeps the touch from every listener after it.
struct TouchListener {
    std::function<bool(Touch&, EventTouch&)> onTouchBegan;
    std::function<void(Touch&, EventTouch&)> onTouchMoved;
    std::function<void(Touch&, EventTouch&)> onTouchEnded;
    std::function<void(Touch&, EventTouch&)> onTouchCancelled;
    bool swallowTouches = false;
    // Node-bound only: the touch is offered only when it lands inside the node.
    bool requireHit = false;
};

struct KeyboardListener {
    std::function<void(KeyCode, EventKeyboard&)> onKeyPressed;
    std::function<void(KeyCode, EventKeyboard&)> onKeyReleased;
};

}  // namespace engine
