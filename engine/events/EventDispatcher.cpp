/*
 * Registers listeners for named events, touches and keys, and calls them synchronously in a fixed
 * order. Each dispatch raises m_dispatchDepth while it walks a listener list; meanwhile additions
 * wait in the pending lists and removals mostly just set a flag, so the walked vectors keep their
 * size and indices. When the outermost dispatch returns to depth 0, flushPendingChanges applies
 * both. Custom events find their listeners by name, after a cheap bit test in m_listenedNames.
 * Input dispatches instead compute a calling order per event, and a touch's later phases reach
 * only listeners that claimed it when it began.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <iterator>

namespace engine {

// --- custom events -----------------------------------------------------------------------

std::uint64_t EventDispatcher::nameSignature(const std::string& eventName) {
    // Example: "ab" has size 2 and middle character 'b' (98), so 2 * 7 + 98 = 112, and 112 & 63 =
    // 48 selects bit 48. An empty name selects bit 0. Different names may share a bit, so a set
    // bit only means that the map must be asked.
    const std::size_t size = eventName.size();
    const unsigned middle = size == 0 ? 0u : static_cast<unsigned char>(eventName[size / 2]);
    return std::uint64_t{1} << ((size * 7u + middle) & 63u);
}

// Starts from zero and sets the bits again from the names still in use. Names that are only
// pending count too, since they may have no entry in m_listeners yet.
void EventDispatcher::rebuildListenedNames() {
    m_listenedNames = 0;
    for (const auto& entry : m_listeners) {
        m_listenedNames |= nameSignature(entry.first);
    }
    for (const auto& pending : m_pendingAdditions) {
        m_listenedNames |= nameSignature(pending.eventName);
    }
}

ListenerId EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                   CustomCallback callback, int fixedPriority) {
    // The counter is shared with input listeners, so an id identifies one listener across both
    // kinds.
    Listener listener{m_nextId++, fixedPriority, std::move(callback), false, nullptr};
    const ListenerId id = listener.id;
    // Being in this map is what marks an id as a custom listener; removeEventListener picks its
    // path by it. The entry is made for pending listeners as well, so they can be removed before
    // they ever become active.
    m_eventNameById.emplace(id, eventName);
    m_listenedNames |= nameSignature(eventName);
    if (m_dispatchDepth > 0) {
        // Inserting now would shift the indices a running dispatch is walking.
        m_pendingAdditions.push_back({eventName, std::move(listener)});
    } else {
        insertSorted(m_listeners[eventName], std::move(listener));
    }
    return id;
}

ListenerId EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                   CustomCallback callback, int fixedPriority,
                                                   EventTarget& target) {
    // The listener is added unbound and then bound by id. Depending on the dispatch depth it
    // landed either in the pending list or in the map, so both places are searched; ids are
    // unique, so no other listener is touched.
    const ListenerId id = addCustomEventListener(eventName, std::move(callback), fixedPriority);
    auto bind = [&](Listener& listener) {
        if (listener.id == id) {
            listener.target = &target;
        }
    };
    for (auto& pending : m_pendingAdditions) {
        bind(pending.listener);
    }
    if (auto found = m_listeners.find(eventName); found != m_listeners.end()) {
        for (auto& listener : found->second) {
            bind(listener);
        }
    }
    return id;
}

// upper_bound finds the place after existing listeners of equal priority, which keeps registration
// order on ties. Adding priority 5 to 0, 5, 5, 10 inserts at index 3. The vector must already be
// sorted, so additions to it have to go through here.
void EventDispatcher::insertSorted(std::vector<Listener>& listeners, Listener listener) {
    auto position = std::upper_bound(
        listeners.begin(), listeners.end(), listener.priority,
        [](int priority, const Listener& existing) { return priority < existing.priority; });
    listeners.insert(position, std::move(listener));
}

void EventDispatcher::removeEventListener(ListenerId id) {
    auto named = m_eventNameById.find(id);
    // An id without a name is either an input listener or no longer registered. Input listeners
    // are flagged first and erased by the flush, at once when no dispatch is running; an unknown
    // id flags nothing.
    if (named == m_eventNameById.end()) {
        for (auto* list : {&m_inputListeners, &m_pendingInputAdditions}) {
            for (InputListener& listener : *list) {
                if (listener.id == id && !listener.removed) {
                    listener.removed = true;
                    m_hasRemovals = true;
                }
            }
        }
        if (m_dispatchDepth == 0) {
            flushPendingChanges();
        }
        return;
    }
    // Copied because the map entry holding the name is erased next. With the entry gone, a second
    // removal of the same id finds nothing to do.
    const std::string eventName = named->second;
    m_eventNameById.erase(named);

    auto pending = std::find_if(m_pendingAdditions.begin(), m_pendingAdditions.end(),
                                [id](const PendingAddition& p) { return p.listener.id == id; });
    // A pending listener is not part of any list being walked, so it can be erased immediately
    // even during a dispatch.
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
    // During a dispatch this vector may be the one being walked, and the callback may be the one
    // now running. The flag keeps both intact and stops further calls until the flush erases the
    // entry.
    if (m_dispatchDepth > 0) {
        it->removed = true;
        m_hasRemovals = true;
    } else {
        // The callback may own the last reference to its node, whose destructor removes its
        // listeners here again: it dies after the map is consistent.
        const CustomCallback doomed = std::move(it->callback);
        listeners.erase(it);
        // The bit of a vanished name cannot simply be cleared, because another listened name may
        // share it; the mask is rebuilt from the remaining names.
        if (listeners.empty()) {
            m_listeners.erase(found);
            rebuildListenedNames();
        }
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    // The ids are collected first because removeEventListener erases from m_eventNameById, which
    // would invalidate the iterator of this loop.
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

// Gathers the target's listeners from the active and pending lists of both kinds, then removes
// them by id, since removal changes the lists being searched. Pending custom listeners need no
// check of the removed flag: removing one erases it outright.
void EventDispatcher::removeEventListenersForTarget(const EventTarget& target) {
    std::vector<ListenerId> ids;
    for (const auto& [name, listeners] : m_listeners) {
        for (const Listener& listener : listeners) {
            if (listener.target == &target && !listener.removed) {
                ids.push_back(listener.id);
            }
        }
    }
    for (const auto& pending : m_pendingAdditions) {
        if (pending.listener.target == &target) {
            ids.push_back(pending.listener.id);
        }
    }
    for (auto* list : {&m_inputListeners, &m_pendingInputAdditions}) {
        for (const InputListener& listener : *list) {
            if (listener.target == &target && !listener.removed) {
                ids.push_back(listener.id);
            }
        }
    }
    for (ListenerId id : ids) {
        removeEventListener(id);
    }
    // Pausing is keyed by address, so the entry must go too; otherwise another object later
    // created at the same address would start out paused.
    m_pausedTargets.erase(&target);
}

// m_eventNameById covers active and pending custom listeners; input listeners come from their own
// two lists. Already flagged input ids may be collected again, which is harmless because removal
// skips them. Paused targets and touches that are down stay recorded.
void EventDispatcher::removeAllEventListeners() {
    std::vector<ListenerId> ids;
    ids.reserve(m_eventNameById.size());
    for (const auto& entry : m_eventNameById) {
        ids.push_back(entry.first);
    }
    for (auto* list : {&m_inputListeners, &m_pendingInputAdditions}) {
        for (const InputListener& listener : *list) {
            ids.push_back(listener.id);
        }
    }
    for (ListenerId id : ids) {
        removeEventListener(id);
    }
}

void EventDispatcher::pauseEventListenersForTarget(const EventTarget& target) {
    // The pause belongs to the target, not to single listeners, so it also applies to listeners
    // bound to it later. Pausing twice has the same effect as once, and a single resume lifts it.
    m_pausedTargets.insert(&target);
}

void EventDispatcher::resumeEventListenersForTarget(const EventTarget& target) {
    m_pausedTargets.erase(&target);
}

bool EventDispatcher::areEventListenersPaused(const EventTarget& target) const {
    return m_pausedTargets.count(&target) != 0;
}

// A null target means a listener with no node, which is never held back here. A bound one must
// have a running target that is not paused.
bool EventDispatcher::isTargetListening(const EventTarget* target) const {
    return target == nullptr ||
           (target->isEventTargetRunning() && m_pausedTargets.count(target) == 0);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // A clear bit proves that nobody listens to the name. A set bit may come from another name, so
    // the map lookup below still decides.
    if ((m_listenedNames & nameSignature(eventName)) == 0) {
        return;
    }
    auto found = m_listeners.find(eventName);
    if (found == m_listeners.end()) {
        return;
    }
    EventCustom event(eventName, userData);
    // From here on, handlers that add or remove listeners only queue or flag their changes.
    // Handlers may also dispatch again, which raises the depth further.
    ++m_dispatchDepth;
    // Index-based walk: the vector is never resized while m_dispatchDepth > 0.
    std::vector<Listener>& listeners = found->second;
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        // Checked just before each call rather than once up front, so a handler can silence
        // listeners later in the walk by removing them or pausing their target.
        if (!listeners[i].removed && isTargetListening(listeners[i].target)) {
            listeners[i].callback(event);
        }
    }
    --m_dispatchDepth;
    // A nested dispatch ends at a depth above 0 and leaves the changes waiting, because an outer
    // walk still relies on its indices.
    if (m_dispatchDepth == 0) {
        flushPendingChanges();
    }
}

// Drops flagged listeners first, then merges the pending ones. Must run only at depth 0, since it
// resizes the vectors that dispatches walk.
void EventDispatcher::flushPendingChanges() {
    // Removed callbacks die only after the lists are consistent (see removeEventListener).
    std::vector<CustomCallback> doomed;
    std::vector<InputListener> doomedInput;
    bool nameGone = false;
    if (m_hasRemovals) {
        // Reset before any callback is destroyed, so removals flagged from then on are not lost.
        m_hasRemovals = false;
        for (auto it = m_listeners.begin(); it != m_listeners.end();) {
            auto& listeners = it->second;
            for (Listener& listener : listeners) {
                if (listener.removed) {
                    // Moving the callback out means that erasing the listener does not destroy
                    // what the callback captured while the map is being changed.
                    doomed.push_back(std::move(listener.callback));
                }
            }
            std::erase_if(listeners, [](const Listener& l) { return l.removed; });
            // Empty vectors are dropped from the map, and the mask is rebuilt later if that
            // happened to at least one name.
            nameGone = nameGone || listeners.empty();
            it = listeners.empty() ? m_listeners.erase(it) : std::next(it);
        }
        for (auto* list : {&m_inputListeners, &m_pendingInputAdditions}) {
            // Partitioning keeps the flagged listeners whole, so they can be moved out and
            // destroyed at the end; a plain erase would destroy their callbacks in the middle of
            // the change. The stable form preserves registration order among the survivors.
            auto firstRemoved = std::stable_partition(
                list->begin(), list->end(), [](const InputListener& l) { return !l.removed; });
            std::move(firstRemoved, list->end(), std::back_inserter(doomedInput));
            list->erase(firstRemoved, list->end());
        }
    }
    std::vector<PendingAddition> additions;
    additions.swap(m_pendingAdditions);
    for (auto& addition : additions) {
        insertSorted(m_listeners[addition.eventName], std::move(addition.listener));
    }
    // Has to follow the merge: the additions were swapped out of m_pendingAdditions, so an earlier
    // rebuild would miss their names.
    if (nameGone) {
        rebuildListenedNames();
    }
    // Appending keeps registration order, which orderedInputListeners relies on to settle ties.
    for (auto& listener : m_pendingInputAdditions) {
        m_inputListeners.push_back(std::move(listener));
    }
    m_pendingInputAdditions.clear();
}

EventDispatcher::~EventDispatcher() {
    // Callbacks released here may call back into this dispatcher; they find it empty.
    auto listeners = std::move(m_listeners);
    auto pending = std::move(m_pendingAdditions);
    auto input = std::move(m_inputListeners);
    auto pendingInput = std::move(m_pendingInputAdditions);
    // A moved-from container is valid but its content is unspecified, so each is cleared
    // explicitly. The locals are destroyed when this body ends, while the members still exist for
    // callbacks to reach.
    m_listeners.clear();
    m_pendingAdditions.clear();
    m_inputListeners.clear();
    m_pendingInputAdditions.clear();
    m_eventNameById.clear();
    m_listenedNames = 0;
}

// Counts only listeners already in the map, so one added during a dispatch shows up after the
// flush. Paused listeners count as present.
bool EventDispatcher::hasCustomEventListeners(const std::string& eventName) const {
    if ((m_listenedNames & nameSignature(eventName)) == 0) {
        return false;
    }
    auto found = m_listeners.find(eventName);
    if (found == m_listeners.end()) {
        return false;
    }
    return std::any_of(found->second.begin(), found->second.end(),
                       [](const Listener& l) { return !l.removed; });
}

std::size_t EventDispatcher::getListenerCount() const {
    // A custom listener leaves m_eventNameById as soon as it is removed, so the map's size is
    // already exact, pending ones included. Input listeners stay in their lists until the flush
    // and must be filtered by flag.
    std::size_t count = m_eventNameById.size();
    for (const auto* list : {&m_inputListeners, &m_pendingInputAdditions}) {
        count += static_cast<std::size_t>(std::count_if(
            list->begin(), list->end(), [](const InputListener& l) { return !l.removed; }));
    }
    return count;
}

// --- touches and keys --------------------------------------------------------------------

ListenerId EventDispatcher::addInputListener(InputListener listener) {
    listener.id = m_nextId++;
    const ListenerId id = listener.id;
    // A running input dispatch holds references into m_inputListeners; growing the vector now
    // could reallocate it and leave them dangling.
    if (m_dispatchDepth > 0) {
        m_pendingInputAdditions.push_back(std::move(listener));
    } else {
        m_inputListeners.push_back(std::move(listener));
    }
    return id;
}

// The priority keeps its default, which is ignored for bound listeners: their place comes from the
// draw order.
ListenerId EventDispatcher::addTouchListener(TouchListener listener, EventTarget& target) {
    InputListener entry;
    entry.kind = InputKind::Touch;
    entry.target = &target;
    entry.touch = std::move(listener);
    return addInputListener(std::move(entry));
}

// The target stays null, which is how the ordering and the hit checks recognise a fixed-priority
// listener.
ListenerId EventDispatcher::addTouchListener(TouchListener listener, int fixedPriority) {
    InputListener entry;
    entry.kind = InputKind::Touch;
    entry.priority = fixedPriority;
    entry.touch = std::move(listener);
    return addInputListener(std::move(entry));
}

ListenerId EventDispatcher::addKeyboardListener(KeyboardListener listener, EventTarget& target) {
    InputListener entry;
    entry.kind = InputKind::Keyboard;
    entry.target = &target;
    entry.keyboard = std::move(listener);
    return addInputListener(std::move(entry));
}

ListenerId EventDispatcher::addKeyboardListener(KeyboardListener listener, int fixedPriority) {
    InputListener entry;
    entry.kind = InputKind::Keyboard;
    entry.priority = fixedPriority;
    entry.keyboard = std::move(listener);
    return addInputListener(std::move(entry));
}

// Returns null for custom, removed and unknown ids, so the setters below do nothing for them. The
// pointer is only good until the list holding the listener changes.
EventDispatcher::InputListener* EventDispatcher::findInputListener(ListenerId id) {
    for (auto* list : {&m_inputListeners, &m_pendingInputAdditions}) {
        for (InputListener& listener : *list) {
            if (listener.id == id && !listener.removed) {
                return &listener;
            }
        }
    }
    return nullptr;
}

void EventDispatcher::setSwallowTouches(ListenerId id, bool swallow) {
    if (InputListener* listener = findInputListener(id)) {
        // The flag is read after the handler returns, so a handler may change it for the touch it
        // is just handling.
        listener->touch.swallowTouches = swallow;
    }
}

void EventDispatcher::setEnabled(ListenerId id, bool enabled) {
    if (InputListener* listener = findInputListener(id)) {
        listener->enabled = enabled;
    }
}

// Sorts the eligible listeners into three groups and joins them. With fixed priorities 3, -1 and
// -5 and one bound listener, the order is -5, -1, the bound one, 3. The returned indices stay
// valid during a dispatch because the list neither grows nor shrinks until the flush.
std::vector<std::size_t> EventDispatcher::orderedInputListeners(
    InputKind kind, std::optional<int> claimedTouch) const {
    std::vector<std::size_t> below;  // fixed priority < 0
    std::vector<std::pair<std::vector<DrawOrderStep>, std::size_t>> bound;
    std::vector<std::size_t> above;  // fixed priority >= 0
    for (std::size_t i = 0; i < m_inputListeners.size(); ++i) {
        const InputListener& listener = m_inputListeners[i];
        if (listener.kind != kind || listener.removed || !listener.enabled ||
            !isTargetListening(listener.target)) {
            continue;
        }
        if (claimedTouch &&
            std::find(listener.claimedTouches.begin(), listener.claimedTouches.end(),
                      *claimedTouch) == listener.claimedTouches.end()) {
            continue;
        }
        // Paths are compared step by step, and one that extends another counts as greater, so it
        // goes first. Each path is fetched once here rather than on every comparison.
        if (listener.target != nullptr) {
            std::vector<DrawOrderStep> path;
            listener.target->getDrawOrderPath(path);
            bound.emplace_back(std::move(path), i);
        } else {
            (listener.priority < 0 ? below : above).push_back(i);
        }
    }
    auto byPriority = [this](std::size_t a, std::size_t b) {
        return m_inputListeners[a].priority < m_inputListeners[b].priority;
    };
    // Indices were collected in ascending order, so a stable sort leaves equal priorities in
    // registration order.
    std::stable_sort(below.begin(), below.end(), byPriority);
    std::stable_sort(above.begin(), above.end(), byPriority);
    // Drawn last is on top and hears first; listeners of one node keep registration order.
    std::stable_sort(bound.begin(), bound.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    std::vector<std::size_t> order = std::move(below);
    for (const auto& entry : bound) {
        order.push_back(entry.second);
    }
    order.insert(order.end(), above.begin(), above.end());
    return order;
}

void EventDispatcher::dispatchTouchBegan(int touchId, const Vec2& location) {
    // A second began must not offer the touch again, or a listener could claim it twice; it is
    // delivered to the existing claimers instead.
    if (m_touches.count(touchId) != 0) {
        dispatchTouchPhase(touchId, location, TouchPhase::Moved);
        return;
    }
    Touch touch(touchId, location);
    m_touches.emplace(touchId, touch);
    EventTouch event(TouchPhase::Began);
    const std::vector<std::size_t> order = orderedInputListeners(InputKind::Touch);
    ++m_dispatchDepth;
    for (std::size_t index : order) {
        InputListener& listener = m_inputListeners[index];
        // The order was computed before any handler ran, so a listener removed, disabled or paused
        // by an earlier handler is filtered out here.
        if (listener.removed || !listener.enabled || !isTargetListening(listener.target) ||
            !listener.touch.onTouchBegan) {
            continue;
        }
        // Visibility and hit tests need a node, so fixed-priority listeners are offered the touch
        // wherever it lands. Visibility is tested only at this stage: a node hidden later still
        // gets the moves and the end of a touch it claimed.
        if (listener.target != nullptr) {
            if (!listener.target->isEventTargetVisible()) {
                continue;
            }
            if (listener.touch.requireHit && !listener.target->hitTest(location)) {
                continue;
            }
        }
        event.setCurrentTarget(listener.target);
        const bool claimed = listener.touch.onTouchBegan(touch, event);
        // A listener that removed itself in its handler neither records the claim nor swallows the
        // touch.
        if (claimed && !listener.removed) {
            listener.claimedTouches.push_back(touchId);
            // Listeners further down never see this began and so hold no claim. If A, B and C
            // would each claim in that order and only B swallows, A and B share the touch and C
            // hears none of its phases.
            if (listener.touch.swallowTouches) {
                break;
            }
        }
    }
    --m_dispatchDepth;
    if (m_dispatchDepth == 0) {
        flushPendingChanges();
    }
}

void EventDispatcher::dispatchTouchMoved(int touchId, const Vec2& location) {
    dispatchTouchPhase(touchId, location, TouchPhase::Moved);
}

void EventDispatcher::dispatchTouchEnded(int touchId, const Vec2& location) {
    dispatchTouchPhase(touchId, location, TouchPhase::Ended);
}

void EventDispatcher::dispatchTouchCancelled(int touchId, const Vec2& location) {
    dispatchTouchPhase(touchId, location, TouchPhase::Cancelled);
}

// Shared path for moves, ends and cancels: updates the stored touch, then calls its claimers in
// the current order, which may differ from the order at began if nodes have moved in the drawing.
void EventDispatcher::dispatchTouchPhase(int touchId, const Vec2& location, TouchPhase phase) {
    auto found = m_touches.find(touchId);
    if (found == m_touches.end()) {
        return;
    }
    found->second.moveTo(location);
    // Handlers get a copy, since the stored entry is erased below when the touch finishes and
    // could also change through a nested dispatch.
    Touch touch = found->second;
    const bool finishing = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    if (finishing) {
        // Once erased the id is unknown, so a repeated end or cancel is ignored and the next began
        // starts a new touch.
        m_touches.erase(found);
    }
    EventTouch event(phase);
    const std::vector<std::size_t> order = orderedInputListeners(InputKind::Touch, touchId);
    ++m_dispatchDepth;
    for (std::size_t index : order) {
        InputListener& listener = m_inputListeners[index];
        // Looked up again for each listener, because a nested dispatch from an earlier handler may
        // already have released the claim.
        auto claim =
            std::find(listener.claimedTouches.begin(), listener.claimedTouches.end(), touchId);
        if (listener.removed || claim == listener.claimedTouches.end()) {
            continue;
        }
        if (finishing) {
            // Released before the callback runs, so a nested dispatch from it cannot finish the
            // same claim again. The iterator is not used after this.
            listener.claimedTouches.erase(claim);
        }
        const auto& callback = phase == TouchPhase::Moved   ? listener.touch.onTouchMoved
                               : phase == TouchPhase::Ended ? listener.touch.onTouchEnded
                                                            : listener.touch.onTouchCancelled;
        if (callback) {
            event.setCurrentTarget(listener.target);
            callback(touch, event);
        }
        // Swallowing works even when the listener has no callback for this phase.
        if (!listener.removed && listener.touch.swallowTouches) {
            break;
        }
    }
    --m_dispatchDepth;
    if (finishing) {
        // Claimers that were skipped (paused, disabled, behind a swallower) forget it too.
        for (auto* list : {&m_inputListeners, &m_pendingInputAdditions}) {
            for (InputListener& listener : *list) {
                std::erase(listener.claimedTouches, touchId);
            }
        }
    }
    if (m_dispatchDepth == 0) {
        flushPendingChanges();
    }
}

// Keys have no claims: a release goes to whoever listens at that moment, whether or not it heard
// the press. Visibility is not tested.
void EventDispatcher::dispatchKeyboardEvent(KeyCode key, bool pressed) {
    EventKeyboard event(key, pressed);
    const std::vector<std::size_t> order = orderedInputListeners(InputKind::Keyboard);
    ++m_dispatchDepth;
    for (std::size_t index : order) {
        InputListener& listener = m_inputListeners[index];
        if (listener.removed || !listener.enabled || !isTargetListening(listener.target)) {
            continue;
        }
        const auto& callback =
            pressed ? listener.keyboard.onKeyPressed : listener.keyboard.onKeyReleased;
        if (!callback) {
            continue;
        }
        event.setCurrentTarget(listener.target);
        callback(key, event);
        // Unlike touches, a key passes on to the next listener unless a handler stops the event.
        if (event.isStopped()) {
            break;
        }
    }
    --m_dispatchDepth;
    if (m_dispatchDepth == 0) {
        flushPendingChanges();
    }
}

}  // namespace engine
