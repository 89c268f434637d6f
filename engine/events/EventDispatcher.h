#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/events/EventTarget.h"
#include "engine/events/InputEvents.h"

namespace engine {

// A named event with an untyped payload owned by the poster; valid only during the post.
class EventCustom {
public:
    EventCustom(const std::string& name, void* userData) : m_name(name), m_userData(userData) {}
    const std::string& getEventName() const { return m_name; }
    void* getUserData() const { return m_userData; }

private:
    const std::string& m_name;
    void* m_userData;
};

using ListenerId = std::uint64_t;

// Synchronous event bus for custom events, touches and keys. Everything on the main thread.
//
// Custom events: listeners are called in ascending priority, registration order on ties,
// before dispatchCustomEvent returns. A listener bound to a node hears events only while the
// node is running and its listeners are not paused.
//
// Touches and keys: listeners with a negative fixed priority first (ascending), then the
// node-bound listeners from the top-most drawn node down, then fixed priorities from 0 up.
// Hidden nodes (or nodes under a hidden parent) take no new touches; keys still reach them.
//
// Listeners may add or remove listeners (themselves included) from inside a handler; removed
// ones are not called again, additions take part from the next dispatch. Bound nodes must
// remove their listeners before they die (Node does so on cleanup and destruction).
class EventDispatcher {
public:
    using CustomCallback = std::function<void(EventCustom&)>;

    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    ListenerId addCustomEventListener(const std::string& eventName, CustomCallback callback,
                                      int fixedPriority);
    ListenerId addCustomEventListener(const std::string& eventName, CustomCallback callback,
                                      int fixedPriority, EventTarget& target);
    ListenerId addTouchListener(TouchListener listener, EventTarget& target);
    ListenerId addTouchListener(TouchListener listener, int fixedPriority);
    ListenerId addKeyboardListener(KeyboardListener listener, EventTarget& target);
    ListenerId addKeyboardListener(KeyboardListener listener, int fixedPriority);

    void removeEventListener(ListenerId id);
    void removeCustomEventListeners(const std::string& eventName);
    void removeEventListenersForTarget(const EventTarget& target);
    void removeAllEventListeners();

    // Paused listeners stay registered but hear nothing until resumed.
    void pauseEventListenersForTarget(const EventTarget& target);
    void resumeEventListenersForTarget(const EventTarget& target);
    bool areEventListenersPaused(const EventTarget& target) const;

    void setSwallowTouches(ListenerId id, bool swallow);
    // A disabled listener hears nothing; enabled is the default.
    void setEnabled(ListenerId id, bool enabled);

    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);
    // Locations in design coordinates. A began for a touch already down is taken as a move; a
    // move or end of an unknown touch is ignored.
    void dispatchTouchBegan(int touchId, const Vec2& location);
    void dispatchTouchMoved(int touchId, const Vec2& location);
    void dispatchTouchEnded(int touchId, const Vec2& location);
    void dispatchTouchCancelled(int touchId, const Vec2& location);
    void dispatchKeyboardEvent(KeyCode key, bool pressed);

    bool hasCustomEventListeners(const std::string& eventName) const;
    std::size_t getListenerCount() const;
    std::size_t getTouchesDown() const { return m_touches.size(); }

private:
    struct Listener {
        ListenerId id = 0;
        int priority = 0;
        CustomCallback callback;
        bool removed = false;
        EventTarget* target = nullptr;
    };
    struct PendingAddition {
        std::string eventName;
        Listener listener;
    };
    enum class InputKind { Touch, Keyboard };
    struct InputListener {
        ListenerId id = 0;
        InputKind kind = InputKind::Touch;
        int priority = 0;
        EventTarget* target = nullptr;  // null: fixed priority
        TouchListener touch;
        KeyboardListener keyboard;
        bool enabled = true;
        bool removed = false;
        std::vector<int> claimedTouches;
    };

    // One bit per listened name, from its length and middle character only: a post whose bit
    // is clear is heard by nobody and returns before the name is hashed. Bits may stay set
    // for names no longer heard (a cleared bit is never wrong); they are rebuilt when a
    // name's last listener goes.
    static std::uint64_t nameSignature(const std::string& eventName);
    void rebuildListenedNames();

    void insertSorted(std::vector<Listener>& listeners, Listener listener);
    void flushPendingChanges();
    bool isTargetListening(const EventTarget* target) const;
    ListenerId addInputListener(InputListener listener);
    InputListener* findInputListener(ListenerId id);
    // The live listeners of one kind in calling order (indices into m_inputListeners); with a
    // touch id, only those that claimed it.
    std::vector<std::size_t> orderedInputListeners(InputKind kind,
                                                   std::optional<int> claimedTouch = {}) const;
    void dispatchTouchPhase(int touchId, const Vec2& location, TouchPhase phase);

    std::unordered_map<std::string, std::vector<Listener>> m_listeners;
    std::unordered_map<ListenerId, std::string> m_eventNameById;
    std::vector<PendingAddition> m_pendingAdditions;
    std::vector<InputListener> m_inputListeners;
    std::vector<InputListener> m_pendingInputAdditions;
    std::unordered_set<const EventTarget*> m_pausedTargets;
    std::unordered_map<int, Touch> m_touches;
    ListenerId m_nextId = 1;
    std::uint64_t m_listenedNames = 0;
    int m_dispatchDepth = 0;
    bool m_hasRemovals = false;
};

// "Value" payloads travel in the pointer slot itself; nothing is pointed to.
inline void* payloadFromValue(std::intptr_t value) {
    return reinterpret_cast<void*>(value);
}
inline std::intptr_t payloadToValue(const void* payload) {
    return reinterpret_cast<std::intptr_t>(payload);
}

}  // namespace engine
