#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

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

// Synchronous custom-event bus: listeners are called in ascending priority, registration
// order on ties, before dispatchCustomEvent returns. Listeners may add or remove listeners
// (themselves included) from inside a handler; additions take part from the next post.
class EventDispatcher {
public:
    using CustomCallback = std::function<void(EventCustom&)>;

    ListenerId addCustomEventListener(const std::string& eventName, CustomCallback callback,
                                      int fixedPriority);
    void removeEventListener(ListenerId id);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    bool hasCustomEventListeners(const std::string& eventName) const;
    std::size_t getListenerCount() const;

private:
    struct Listener {
        ListenerId id = 0;
        int priority = 0;
        CustomCallback callback;
        bool removed = false;
    };
    struct PendingAddition {
        std::string eventName;
        Listener listener;
    };

    void insertSorted(std::vector<Listener>& listeners, Listener listener);
    void flushPendingChanges();

    std::unordered_map<std::string, std::vector<Listener>> m_listeners;
    std::unordered_map<ListenerId, std::string> m_eventNameById;
    std::vector<PendingAddition> m_pendingAdditions;
    ListenerId m_nextId = 1;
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
