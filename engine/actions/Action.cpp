/*
 * Gives actions their shared start, stop and timing: an interval turns elapsed seconds into
 * progress from 0 to 1 for update(), while an instant goes straight to 1.
 */
#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
    m_target = target;
}

void Action::stop() {
    m_target = nullptr;
}

void Action::update(float) {}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0.0f;
}

void ActionInterval::step(float dt) {
    m_elapsed += std::max(0.0f, dt);
    // Only progress is capped; m_elapsed keeps the excess, which RepeatForever carries over.
    const float progress = m_duration > 0.0f ? std::min(1.0f, m_elapsed / m_duration) : 1.0f;
    // Elapsed stays 0 here, so a zero-length run leaves no excess.
    if (m_duration <= 0.0f) {
        m_elapsed = m_duration;
    }
    update(progress);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float) {
    m_done = true;
    update(1.0f);
}

}  // namespace engine
