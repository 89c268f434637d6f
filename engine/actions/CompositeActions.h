#pragma once

#include <vector>

#include "engine/actions/Action.h"

namespace engine {

// The actions one after another. Instant actions between them run in the step that reaches
// them, so a sequence ending in a CallFunc calls it in the step that finishes the last move.
class Sequence : public ActionInterval {
public:
    // Null when the list is empty or holds a null action.
    static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    template <class... Actions>
    static RefPtr<Sequence> create(const RefPtr<Actions>&... actions) {
        return create(std::vector<RefPtr<FiniteTimeAction>>{RefPtr<FiniteTimeAction>(actions)...});
    }
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    ~Sequence() override = default;

private:
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<float> m_ends;  // end time of each part
    std::size_t m_current = 0;
    bool m_currentStarted = false;
};

// The actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static RefPtr<Spawn> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    template <class... Actions>
    static RefPtr<Spawn> create(const RefPtr<Actions>&... actions) {
        return create(std::vector<RefPtr<FiniteTimeAction>>{RefPtr<FiniteTimeAction>(actions)...});
    }
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    ~Spawn() override = default;

private:
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<bool> m_finished;
};

// The action `times` times in a row, restarting it from the target's state each time.
class Repeat : public ActionInterval {
public:
    static RefPtr<Repeat> create(const RefPtr<FiniteTimeAction>& action, unsigned times);
    Repeat(const RefPtr<FiniteTimeAction>& action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    ~Repeat() override = default;

private:
    RefPtr<FiniteTimeAction> m_inner;
    unsigned m_times;
    unsigned m_completed = 0;
};

// The action again and again until stopped; time left over at the end of one run carries
// into the next.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(const RefPtr<ActionInterval>& action);
    explicit RepeatForever(const RefPtr<ActionInterval>& action) : m_inner(action) {}
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    RefPtr<Action> clone() const override;

protected:
    ~RepeatForever() override = default;

private:
    RefPtr<ActionInterval> m_inner;
};

// Runs an action on another node than the one running this, e.g. a step of a screen's sequence
// that moves one of its parts. The other node is kept alive while this action exists.
class TargetedAction : public ActionInterval {
public:
    // Null when either is null.
    static RefPtr<TargetedAction> create(const RefPtr<Node>& target,
                                         const RefPtr<FiniteTimeAction>& action);
    TargetedAction(const RefPtr<Node>& target, const RefPtr<FiniteTimeAction>& action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<Action> clone() const override;
    Node* getForcedTarget() const { return m_forcedTarget.get(); }

protected:
    ~TargetedAction() override;

private:
    RefPtr<Node> m_forcedTarget;
    RefPtr<FiniteTimeAction> m_action;
};

// Runs another action faster (speed > 1) or slower.
class Speed : public Action {
public:
    static RefPtr<Speed> create(const RefPtr<Action>& action, float speed);
    Speed(const RefPtr<Action>& action, float speed) : m_inner(action), m_speed(speed) {}
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return m_inner->isDone(); }
    void step(float dt) override;
    RefPtr<Action> clone() const override;
    float getSpeed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed; }

protected:
    ~Speed() override = default;

private:
    RefPtr<Action> m_inner;
    float m_speed;
};

}  // namespace engine
