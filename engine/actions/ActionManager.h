#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "engine/base/RefPtr.h"

namespace engine {

class Action;
class Node;

// Steps every running action once per frame, in the order they were started. A running action
// holds a reference to itself and to its target, so neither dies while it runs. Actions may
// start and stop actions from inside a step (a callback of a sequence); new ones take their
// first step in the next frame, stopped ones are not stepped again.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target now (it reads the target's state) and steps it from the
    // next update. An action that is already running is refused with a log line.
    void addAction(const RefPtr<Action>& action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();

    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActions() const;

    // The paused state belongs to the target, actions added later included.
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Entry {
        RefPtr<Action> action;
        RefPtr<Node> target;
        bool paused = false;
        bool removed = false;
    };

    void markRemoved(Entry& entry);
    void compact();

    std::vector<Entry> m_entries;
    std::vector<Entry> m_pending;
    std::unordered_set<const Node*> m_pausedTargets;
    bool m_updating = false;
    bool m_hasRemovals = false;
};

}  // namespace engine
