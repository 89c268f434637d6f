/*
 * Implements actions whose whole effect happens in one update call, whatever progress is passed
 * in. Show, Hide and RemoveSelf use m_target without a check, so it must be set before update
 * runs. clone rebuilds an action from its constructor arguments alone.
 */
#include "engine/actions/InstantActions.h"

#include "engine/scene/Node.h"

namespace engine {

RefPtr<CallFunc> CallFunc::create(std::function<void()> function) {
    return makeRef<CallFunc>(std::move(function));
}

void CallFunc::update(float) {
    // Calling an empty std::function would throw, so an action without a function does nothing.
    if (m_function) {
        // A copy: the function may stop this very action and so destroy the stored one.
        auto function = m_function;
        function();
    }
}

RefPtr<Show> Show::create() {
    return makeRef<Show>();
}

void Show::update(float) {
    m_target->setVisible(true);
}

RefPtr<Hide> Hide::create() {
    return makeRef<Hide>();
}

void Hide::update(float) {
    m_target->setVisible(false);
}

RefPtr<RemoveSelf> RemoveSelf::create(bool cleanup) {
    return makeRef<RemoveSelf>(cleanup);
}

void RemoveSelf::update(float) {
    m_target->removeFromParentAndCleanup(m_cleanup);
}

RefPtr<Action> CallFunc::clone() const {
    return makeRef<CallFunc>(m_function);
}
RefPtr<Action> Show::clone() const {
    return makeRef<Show>();
}
RefPtr<Action> Hide::clone() const {
    return makeRef<Hide>();
}
RefPtr<Action> RemoveSelf::clone() const {
    return makeRef<RemoveSelf>(m_cleanup);
}

}  // namespace engine
