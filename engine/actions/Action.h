#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Node;

// Something that changes a node over time. The action manager starts it on its target, steps
// it every frame and drops it once done; composite actions drive their parts through update().
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Takes the target's current state as the starting point.
    virtual void startWithTarget(Node* target);
    // Ends the action where it is; the target is forgotten.
    virtual void stop();
    virtual bool isDone() const = 0;
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Applies the state at progress t, from 0 (start) to 1 (end).
    virtual void update(float t);
    // A fresh, not yet started copy, to run the same animation on another node.
    virtual RefPtr<Action> clone() const = 0;

    Node* getTarget() const { return m_target; }
    // Null until started and after stopping; composite actions check it to notice that a
    // callback in one of their parts stopped them.
    bool isRunning() const { return m_target != nullptr; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;
    ~Action() override = default;

    Node* m_target = nullptr;

private:
    int m_tag = INVALID_TAG;
};

// An action with a known duration, which sequences and spawns can be built from.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }

protected:
    explicit FiniteTimeAction(float duration) : m_duration(duration < 0.0f ? 0.0f : duration) {}
    ~FiniteTimeAction() override = default;

    float m_duration;
};

// Runs for its duration; time counts from the first step. A duration of 0 ends at the first
// step with the final state.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return m_elapsed >= m_duration; }
    void step(float dt) override;
    float getElapsed() const { return m_elapsed; }

protected:
    explicit ActionInterval(float duration) : FiniteTimeAction(duration) {}
    ~ActionInterval() override = default;

private:
    float m_elapsed = 0.0f;
};

// Happens at once, at the first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return m_done; }
    void step(float dt) override;

protected:
    ActionInstant() : FiniteTimeAction(0.0f) {}
    ~ActionInstant() override = default;

private:
    bool m_done = false;
};

// clone() with the static type kept: cloneAction(*sequence) is a RefPtr<Sequence>.
template <class T>
RefPtr<T> cloneAction(const T& action) {
    return dynamicRefCast<T>(action.clone());
}

}  // namespace engine
