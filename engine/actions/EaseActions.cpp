/*
 * Starts and stops the inner action along with the ease, and hands it progress reshaped by ease().
 */
#include "engine/actions/EaseActions.h"

namespace engine {

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop() {
    if (m_inner->isRunning()) {
        m_inner->stop();
    }
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    m_inner->update(ease(t));
}

}  // namespace engine
