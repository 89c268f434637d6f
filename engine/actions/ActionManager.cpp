/*
 * Keeps the running actions in start order and steps them once per update. While an update walks
 * m_entries, additions go to m_pending and removals only set a flag, so neither list loses entries
 * or moves under the walk. compact() then drops the flagged entries and appends the pending ones.
 * Queries and removals look through both lists, so an action added during a step can be found or
 * stopped before its first step. The set of paused targets outlives single entries and decides how
 * new ones begin.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // Targets are released here; their destructors may still call back into this manager.
    std::vector<Entry> entries;
    // With the lists swapped out, a call back into the manager finds them empty instead of half
    // destroyed.
    entries.swap(m_entries);
    std::vector<Entry> pending;
    pending.swap(m_pending);
    for (Entry& entry : entries) {
        entry.action->stop();
    }
    for (Entry& entry : pending) {
        entry.action->stop();
    }
}

void ActionManager::addAction(const RefPtr<Action>& action, Node* target, bool paused) {
    if (!action || target == nullptr) {
        std::fprintf(stderr, "[actions] addAction without %s ignored\n",
                     action ? "a target" : "an action");
        return;
    }
    if (action->isRunning()) {
        std::fprintf(stderr,
                     "[actions] an action that is already running was started again; "
                     "make a new action for each node\n");
        return;
    }
    if (paused) {
        // Passing false does not lift an earlier pause: the entry below takes its flag from this
        // set, which only resumeTarget() clears.
        m_pausedTargets.insert(target);
    }
    Entry entry{action, RefPtr<Node>(target), isTargetPaused(target), false};
    // Runs even for a paused target, so the starting state is the one at the time of adding, not
    // at the time of resuming.
    action->startWithTarget(target);
    if (m_updating) {
        m_pending.push_back(std::move(entry));
    } else {
        m_entries.push_back(std::move(entry));
    }
}

// Flags the entry and stops its action, but leaves it in its list for compact(). The flag is set
// before stop(), so a second removal of the same entry does nothing.
void ActionManager::markRemoved(Entry& entry) {
    if (entry.removed) {
        return;
    }
    entry.removed = true;
    m_hasRemovals = true;
    entry.action->stop();
}

void ActionManager::removeAction(Action* action) {
    for (auto* list : {&m_entries, &m_pending}) {
        for (Entry& entry : *list) {
            if (entry.action.get() == action) {
                markRemoved(entry);
            }
        }
    }
    // During an update this returns at once, and update() does the work after its walk.
    compact();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    for (auto* list : {&m_entries, &m_pending}) {
        for (Entry& entry : *list) {
            if (!entry.removed && entry.target.get() == target && entry.action->getTag() == tag) {
                markRemoved(entry);
                // compact() may move or erase entries, so the loops must not go on after it.
                compact();
                return;
            }
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
    for (auto* list : {&m_entries, &m_pending}) {
        for (Entry& entry : *list) {
            if (entry.target.get() == target && entry.action->getTag() == tag) {
                markRemoved(entry);
            }
        }
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    for (auto* list : {&m_entries, &m_pending}) {
        for (Entry& entry : *list) {
            if (entry.target.get() == target) {
                markRemoved(entry);
            }
        }
    }
    compact();
}

void ActionManager::removeAllActions() {
    for (auto* list : {&m_entries, &m_pending}) {
        for (Entry& entry : *list) {
            markRemoved(entry);
        }
    }
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const auto* list : {&m_entries, &m_pending}) {
        for (const Entry& entry : *list) {
            if (!entry.removed && entry.target.get() == target && entry.action->getTag() == tag) {
                return entry.action.get();
            }
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    std::size_t count = 0;
    for (const auto* list : {&m_entries, &m_pending}) {
        for (const Entry& entry : *list) {
            count += (!entry.removed && entry.target.get() == target) ? 1 : 0;
        }
    }
    return count;
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t count = 0;
    for (const auto* list : {&m_entries, &m_pending}) {
        for (const Entry& entry : *list) {
            count += entry.removed ? 0 : 1;
        }
    }
    return count;
}

// Marks the target as well as its present entries: update() reads only the entry flag, while
// addAction() reads the set.
void ActionManager::pauseTarget(const Node* target) {
    m_pausedTargets.insert(target);
    for (auto* list : {&m_entries, &m_pending}) {
        for (Entry& entry : *list) {
            if (entry.target.get() == target) {
                entry.paused = true;
            }
        }
    }
}

void ActionManager::resumeTarget(const Node* target) {
    m_pausedTargets.erase(target);
    for (auto* list : {&m_entries, &m_pending}) {
        for (Entry& entry : *list) {
            if (entry.target.get() == target) {
                entry.paused = false;
            }
        }
    }
}

bool ActionManager::isTargetPaused(const Node* target) const {
    return m_pausedTargets.count(target) != 0;
}

void ActionManager::update(float dt) {
    m_updating = true;
    // Index walk: additions wait in m_pending, so the vector does not move under a step.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        // A skipped entry keeps its place, so a resumed action still runs in its original order.
        if (entry.removed || entry.paused) {
            continue;
        }
        // The entry keeps the action alive even if a callback inside it stops it.
        entry.action->step(dt);
        // A callback in the step may have removed this entry; its action is then already stopped
        // and just waits for compact().
        Entry& after = m_entries[i];
        if (!after.removed && after.action->isDone()) {
            markRemoved(after);
        }
    }
    // Must be cleared before compact(), which otherwise returns without doing anything.
    m_updating = false;
    compact();
}

void ActionManager::compact() {
    if (m_updating) {
        return;
    }
    // Releasing targets can destroy nodes whose cleanup calls back into this manager, so the
    // dropped entries are moved out first and released after the lists are consistent.
    std::vector<Entry> dropped;
    if (m_hasRemovals) {
        // Reset before anything is released, so a removal made by a node's cleanup can set it
        // again for its own compact().
        m_hasRemovals = false;
        for (auto* list : {&m_entries, &m_pending}) {
            // The stable form keeps the surviving entries in start order, which a plain partition
            // would not promise.
            auto firstRemoved = std::stable_partition(list->begin(), list->end(),
                                                      [](const Entry& e) { return !e.removed; });
            std::move(firstRemoved, list->end(), std::back_inserter(dropped));
            list->erase(firstRemoved, list->end());
        }
    }
    // Actions added during the walk go behind the older ones and take their first step in the next
    // update.
    for (Entry& entry : m_pending) {
        m_entries.push_back(std::move(entry));
    }
    m_pending.clear();
    dropped.clear();
}

}  // namespace engine
