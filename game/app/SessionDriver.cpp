#include "game/app/SessionDriver.h"

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/app/AutoplayDriver.h"

SessionDriver::SessionDriver(engine::Director& director, AutoplayDriver& autoplay, Hooks hooks,
                             std::ostream& out)
    : m_director(director), m_autoplay(autoplay), m_hooks(std::move(hooks)), m_out(out) {}

void SessionDriver::advance(Step next, const std::string& said, const std::string& picture) {
    m_out << "session: " << said << std::endl;
    if (!picture.empty() && m_hooks.screenshot) {
        m_hooks.screenshot(picture);
    }
    m_step = next;
    m_stepStart = m_frame;
}

bool SessionDriver::fail(const std::string& reason) {
    m_failure = reason;
    m_out << "session: stopped: " << reason << std::endl;
    m_step = Step::Done;
    return false;
}

bool SessionDriver::afterFrame() {
    ++m_frame;
    const std::uint64_t inStep = m_frame - m_stepStart;
    if (m_step != Step::Playing && m_step != Step::Done && inStep > STEP_LIMIT_FRAMES) {
        return fail("nothing happened for a minute of play at step " +
                    std::to_string(static_cast<int>(m_step)));
    }
    switch (m_step) {
        case Step::WaitMenu:
            if (m_hooks.menuShown() && m_hooks.popupShown && m_hooks.popupShown()) {
                // Each popup is seen settled, then closed.
                if (inStep % SETTLE_FRAMES == SETTLE_FRAMES - 1) {
                    m_out << "session: popup on the main menu closed with the back key"
                          << std::endl;
                    m_director.handleKeyPressed(engine::KeyCode::Back);
                    m_director.handleKeyReleased(engine::KeyCode::Back);
                }
                return true;
            }
            if (m_hooks.menuShown() && inStep >= SETTLE_FRAMES) {
                advance(Step::WaitLevel, "main menu shown", "1-main-menu.png");
                if (!m_hooks.openFirstLevel()) {
                    return fail("the main menu offers no machine to open");
                }
            }
            return true;
        case Step::WaitLevel:
            if (m_hooks.levelShown() && inStep >= SETTLE_FRAMES) {
                advance(Step::Playing, "machine opened, playing its spins", "2-machine.png");
            }
            return true;
        case Step::Playing:
            if (!m_autoplay.afterFrame()) {
                m_autoplay.finish();
                advance(Step::WaitBackToMenu, "spins played; back to the main menu",
                        "3-after-spins.png");
                // The back key, as a player leaves a machine.
                m_director.handleKeyPressed(engine::KeyCode::Back);
                m_director.handleKeyReleased(engine::KeyCode::Back);
            }
            return true;
        case Step::WaitBackToMenu:
            if (m_hooks.menuShown() && inStep >= SETTLE_FRAMES) {
                advance(Step::Done, "main menu shown again", "4-main-menu-again.png");
                return false;
            }
            if (inStep % 120 == 119) {
                // A presentation may still hold the menu button: press again a little later.
                m_director.handleKeyPressed(engine::KeyCode::Back);
                m_director.handleKeyReleased(engine::KeyCode::Back);
            }
            return true;
        case Step::Done:
            return false;
    }
    return false;
}
