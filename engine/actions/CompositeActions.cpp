/*
 * Builds larger actions out of smaller ones. Sequence, Spawn, Repeat and TargetedAction have a
 * duration of their own and drive their parts through update() with progress from 0 to 1;
 * RepeatForever and Speed have none and pass time on through step(). Each composite starts its
 * parts on a node and stops those still running when it is stopped itself. A part can hold a
 * callback that stops the composite around it, so the loops check isRunning() before they touch
 * their state again.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "engine/scene/Node.h"

namespace engine {
namespace {

// The longest part for a Spawn, the sum for a Sequence: parts of 0.5 and 2 seconds give 2 or 2.5.
float totalDuration(const std::vector<RefPtr<FiniteTimeAction>>& actions, bool longest) {
    float total = 0.0f;
    for (const auto& action : actions) {
        total = longest ? std::max(total, action->getDuration()) : total + action->getDuration();
    }
    return total;
}

// Also true for an empty list. The create functions call it first because the constructors read
// every part's duration without a null check.
bool hasNull(const std::vector<RefPtr<FiniteTimeAction>>& actions, const char* what) {
    if (actions.empty() ||
        std::any_of(actions.begin(), actions.end(), [](const auto& a) { return !a; })) {
        std::fprintf(stderr, "[actions] %s needs at least one action and no null ones\n", what);
        return true;
    }
    return false;
}

// Accumulated float time lands a hair short of a boundary; without slack a callback at the
// end of a move would wait one more frame.
float slack(float duration) {
    // Grows with durations above one second, as float error does: 1e-6 for 0.5 seconds, 1e-5 for
    // 10.
    return 1e-6f * std::max(1.0f, duration);
}

}  // namespace

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    if (hasNull(actions, "Sequence")) {
        return nullptr;
    }
    return makeRef<Sequence>(std::move(actions));
}

// The base is initialised before m_actions, so the durations are summed while the parameter still
// holds the parts. Parts of 0.5, 0 and 1 seconds give the ends 0.5, 0.5 and 1.5.
Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions)
    : ActionInterval(totalDuration(actions, false)), m_actions(std::move(actions)) {
    float end = 0.0f;
    for (const auto& action : m_actions) {
        end += action->getDuration();
        m_ends.push_back(end);
    }
}

// No part is started yet; update() starts each one when its turn comes, so it begins from the
// state the previous part left.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::stop() {
    // Only the current part can be running: earlier ones were stopped as they finished, later ones
    // have not been started.
    if (m_currentStarted && m_current < m_actions.size()) {
        m_actions[m_current]->stop();
    }
    m_currentStarted = false;
    ActionInterval::stop();
}

// Finishes every part whose end has been reached, then applies progress within the next. With
// parts of 0.5, 0 and 1 seconds and t = 0.5, now is 0.75: the first part gets 1, the instant one
// runs, and the third starts and gets (0.75 - 0.5) / 1 = 0.25.
void Sequence::update(float t) {
    const float now = t * m_duration;
    while (m_current < m_actions.size()) {
        FiniteTimeAction& action = *m_actions[m_current];
        if (!m_currentStarted) {
            action.startWithTarget(m_target);
            m_currentStarted = true;
        }
        const float start = m_current == 0 ? 0.0f : m_ends[m_current - 1];
        // The test on t ends the last part for certain, even if t * m_duration rounds below its
        // end.
        const bool reached = t >= 1.0f || now >= m_ends[m_current] - slack(m_duration);
        if (!reached) {
            const float local = (now - start) / action.getDuration();
            // The slack can end the previous part slightly early, which would make local a little
            // negative here.
            action.update(std::clamp(local, 0.0f, 1.0f));
            return;
        }
        // A long frame may skip a part altogether; it still gets its end state, and its callbacks
        // still run.
        action.update(1.0f);
        if (!isRunning()) {
            return;  // a callback in the part stopped this sequence
        }
        action.stop();
        m_currentStarted = false;
        ++m_current;
    }
}

RefPtr<Spawn> Spawn::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    if (hasNull(actions, "Spawn")) {
        return nullptr;
    }
    return makeRef<Spawn>(std::move(actions));
}

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions)
    : ActionInterval(totalDuration(actions, true)), m_actions(std::move(actions)) {}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_finished.assign(m_actions.size(), false);
    // Unlike in a Sequence, all parts read the target's state before any of them changes it.
    for (auto& action : m_actions) {
        action->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        // Finished parts are already stopped. The size check covers a stop before the first start,
        // when m_finished is empty.
        if (i < m_finished.size() && !m_finished[i]) {
            m_actions[i]->stop();
        }
    }
    m_finished.assign(m_actions.size(), true);
    ActionInterval::stop();
}

// Each part runs on its own clock: with parts of 0.5 and 2 seconds, t = 0.5 means now = 1, so the
// short part gets 1 and is stopped while the long one gets 0.5.
void Spawn::update(float t) {
    const float now = t * m_duration;
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) {
            continue;
        }
        FiniteTimeAction& action = *m_actions[i];
        const float d = action.getDuration();
        const bool reached = t >= 1.0f || now >= d - slack(m_duration);
        action.update(reached ? 1.0f : std::clamp(now / d, 0.0f, 1.0f));
        if (!isRunning()) {
            return;
        }
        if (reached) {
            action.stop();
            m_finished[i] = true;
        }
    }
}

RefPtr<Repeat> Repeat::create(const RefPtr<FiniteTimeAction>& action, unsigned times) {
    if (!action) {
        std::fprintf(stderr, "[actions] Repeat of a null action\n");
        return nullptr;
    }
    return makeRef<Repeat>(action, times);
}

Repeat::Repeat(const RefPtr<FiniteTimeAction>& action, unsigned times)
    : ActionInterval(action->getDuration() * static_cast<float>(times)),
      m_inner(action),
      m_times(times) {}

// With zero times the inner action is never started, and update() has nothing to do.
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_completed = 0;
    if (m_times > 0) {
        m_inner->startWithTarget(target);
    }
}

void Repeat::stop() {
    if (m_completed < m_times && m_inner->isRunning()) {
        m_inner->stop();
    }
    ActionInterval::stop();
}

// Counts in runs, not seconds: with three times and t = 0.5, global is 1.5, so the first run is
// finished, the second started and given 0.5. Every run is completed in turn, even when one step
// covers several.
void Repeat::update(float t) {
    const float times = static_cast<float>(m_times);
    const float global = t >= 1.0f ? times : t * times;
    while (m_completed < m_times && global >= static_cast<float>(m_completed + 1) - slack(times)) {
        m_inner->update(1.0f);
        if (!isRunning()) {
            return;
        }
        m_inner->stop();
        ++m_completed;
        if (m_completed < m_times) {
            // Restarting reads the target's state again, so a relative move continues from where
            // the last run ended.
            m_inner->startWithTarget(m_target);
        }
    }
    if (m_completed < m_times) {
        m_inner->update(std::clamp(global - static_cast<float>(m_completed), 0.0f, 1.0f));
    }
}

RefPtr<RepeatForever> RepeatForever::create(const RefPtr<ActionInterval>& action) {
    if (!action) {
        std::fprintf(stderr, "[actions] RepeatForever of a null action\n");
        return nullptr;
    }
    return makeRef<RepeatForever>(action);
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    if (m_inner->isRunning()) {
        m_inner->stop();
    }
    Action::stop();
}

void RepeatForever::step(float dt) {
    m_inner->step(dt);
    while (isRunning() && m_inner->isDone()) {
        // Read before the restart, which sets the elapsed time back to 0. A 0.5 second run at 0.48
        // stepped by 0.05 leaves 0.03 for the next run; a long frame can pass through several
        // runs.
        const float overflow = m_inner->getElapsed() - m_inner->getDuration();
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        // A run that takes no time happens once per frame, not endlessly.
        if (m_inner->getDuration() <= 0.0f || overflow <= 0.0f) {
            return;
        }
        m_inner->step(overflow);
    }
}

RefPtr<TargetedAction> TargetedAction::create(const RefPtr<Node>& target,
                                              const RefPtr<FiniteTimeAction>& action) {
    if (!target || !action) {
        std::fprintf(stderr, "[actions] TargetedAction needs a node and an action\n");
        return nullptr;
    }
    return makeRef<TargetedAction>(target, action);
}

TargetedAction::TargetedAction(const RefPtr<Node>& target, const RefPtr<FiniteTimeAction>& action)
    : ActionInterval(action->getDuration()), m_forcedTarget(target), m_action(action) {}

TargetedAction::~TargetedAction() = default;

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action works on the forced target, while this action's own target only marks it as
    // running.
    m_action->startWithTarget(m_forcedTarget.get());
}

void TargetedAction::stop() {
    if (m_action->isRunning()) {
        m_action->stop();
    }
    ActionInterval::stop();
}

void TargetedAction::update(float t) {
    m_action->update(t);
}

RefPtr<Action> TargetedAction::clone() const {
    // The copy acts on the same node but has its own inner action.
    return makeRef<TargetedAction>(m_forcedTarget, cloneAction(*m_action));
}

RefPtr<Speed> Speed::create(const RefPtr<Action>& action, float speed) {
    if (!action) {
        std::fprintf(stderr, "[actions] Speed of a null action\n");
        return nullptr;
    }
    return makeRef<Speed>(action, speed);
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void Speed::stop() {
    if (m_inner->isRunning()) {
        m_inner->stop();
    }
    Action::stop();
}

void Speed::step(float dt) {
    // A negative speed counts as 0, so the inner action gets no time instead of running backwards.
    m_inner->step(dt * std::max(0.0f, m_speed));
}

namespace {

// Parts hold running state such as their target and elapsed time, so two composites must not share
// them.
std::vector<RefPtr<FiniteTimeAction>> cloneAll(const std::vector<RefPtr<FiniteTimeAction>>& parts) {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    copies.reserve(parts.size());
    for (const auto& part : parts) {
        copies.push_back(cloneAction(*part));
    }
    return copies;
}

}  // namespace

RefPtr<Action> Sequence::clone() const {
    return makeRef<Sequence>(cloneAll(m_actions));
}
RefPtr<Action> Spawn::clone() const {
    return makeRef<Spawn>(cloneAll(m_actions));
}
RefPtr<Action> Repeat::clone() const {
    return makeRef<Repeat>(cloneAction(*m_inner), m_times);
}
RefPtr<Action> RepeatForever::clone() const {
    return makeRef<RepeatForever>(cloneAction(*m_inner));
}
RefPtr<Action> Speed::clone() const {
    return makeRef<Speed>(m_inner->clone(), m_speed);
}

}  // namespace engine
