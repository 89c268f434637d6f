#pragma once

#include <functional>

#include "engine/actions/Action.h"

namespace engine {

// Calls a function at once (in a sequence: when its turn comes).
class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> function);
    explicit CallFunc(std::function<void()> function) : m_function(std::move(function)) {}
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    ~CallFunc() override = default;

private:
    std::function<void()> m_function;
};

// Makes the target visible.
class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    ~Show() override = default;
};

// Makes the target invisible.
class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    ~Hide() override = default;
};

// Removes the target from its parent, with cleanup unless told otherwise.
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create(bool cleanup = true);
    explicit RemoveSelf(bool cleanup) : m_cleanup(cleanup) {}
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    ~RemoveSelf() override = default;

private:
    bool m_cleanup;
};

}  // namespace engine
