#include "engine/events/EventDispatcher.h"

#include <algorithm>

namespace engine {

ListenerId EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                   CustomCallback callback, int fixedPriority) {
    Listener listener{m_nextId++, fixedPriority, std::move(callback), false};
    const ListenerId id = listener.id;
    m_eventNameById.emplace(id, eventName);
    if (m_dispatchDepth > 0) {
        // Inserting now would shift the indices a running dispatch is walking.
        m_pendingAdditions.push_back({eventName, std::move(listener)});
    } else {
        insertSorted(m_listeners[eventName], std::move(listener));
    }
    return id;
}

void EventDispatcher::insertSorted(std::vector<Listener>& listeners, Listener listener) {
    auto position = std::upper_bound(
        listeners.begin(), listeners.end(), listener.priority,
        [](int priority, const Listener& existing) { return priority < existing.priority; });
    listeners.insert(position, std::move(listener));
}

void EventDispatcher::removeEventListener(ListenerId id) {
    auto named = m_eventNameById.find(id);
    if (named == m_eventNameById.end()) {
        return;
    }
    const std::string eventName = named->second;
    m_eventNameById.erase(named);

    auto pending = std::find_if(m_pendingAdditions.begin(), m_pendingAdditions.end(),
                                [id](const PendingAddition& p) { return p.listener.id == id; });
    if (pending != m_pendingAdditions.end()) {
        m_pendingAdditions.erase(pending);
        return;
    }
    auto found = m_listeners.find(eventName);
    if (found == m_listeners.end()) {
        return;
    }
    auto& listeners = found->second;
    auto it = std::find_if(listeners.begin(), listeners.end(),
                           [id](const Listener& l) { return l.id == id; });
    if (it == listeners.end()) {
        return;
    }
    if (m_dispatchDepth > 0) {
        it->removed = true;
        m_hasRemovals = true;
    } else {
        listeners.erase(it);
        if (listeners.empty()) {
            m_listeners.erase(found);
        }
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    std::vector<ListenerId> ids;
    for (const auto& [id, name] : m_eventNameById) {
        if (name == eventName) {
            ids.push_back(id);
        }
    }
    for (ListenerId id : ids) {
        removeEventListener(id);
    }
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<ListenerId> ids;
    ids.reserve(m_eventNameById.size());
    for (const auto& entry : m_eventNameById) {
        ids.push_back(entry.first);
    }
    for (ListenerId id : ids) {
        removeEventListener(id);
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    auto found = m_listeners.find(eventName);
    if (found == m_listeners.end()) {
        return;
    }
    EventCustom event(eventName, userData);
    ++m_dispatchDepth;
    // Index-based walk: the vector is never resized while m_dispatchDepth > 0.
    std::vector<Listener>& listeners = found->second;
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        if (!listeners[i].removed) {
            listeners[i].callback(event);
        }
    }
    --m_dispatchDepth;
    if (m_dispatchDepth == 0) {
        flushPendingChanges();
    }
}

void EventDispatcher::flushPendingChanges() {
    if (m_hasRemovals) {
        m_hasRemovals = false;
        for (auto it = m_listeners.begin(); it != m_listeners.end();) {
            auto& listeners = it->second;
            std::erase_if(listeners, [](const Listener& l) { return l.removed; });
            it = listeners.empty() ? m_listeners.erase(it) : std::next(it);
        }
    }
    std::vector<PendingAddition> additions;
    additions.swap(m_pendingAdditions);
    for (auto& addition : additions) {
        insertSorted(m_listeners[addition.eventName], std::move(addition.listener));
    }
}

bool EventDispatcher::hasCustomEventListeners(const std::string& eventName) const {
    auto found = m_listeners.find(eventName);
    if (found == m_listeners.end()) {
        return false;
    }
    return std::any_of(found->second.begin(), found->second.end(),
                       [](const Listener& l) { return !l.removed; });
}

std::size_t EventDispatcher::getListenerCount() const {
    return m_eventNameById.size();
}

}  // namespace engine
