/*
 * Plays a scripted visit as a state machine moved on once per frame. afterFrame() counts the
 * frame, checks the step limit and hands over to the code of the current step, which reads the
 * screen through the hooks and the popup layer and acts through the director with taps and the
 * back key. m_step and m_stepStart are shared by all steps, so a step's time counts from its own
 * start. Both collecting steps lead back to the menu step, which therefore decides several times
 * what comes next.
 */
#include "game/app/SessionDriver.h"

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "game/app/AutoplayDriver.h"
#include "game/app/GameLoop.h"
#include "game/app/MainMenuLayer.h"
#include "game/app/MainMenuScene.h"
#include "game/app/ViewManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/modules/BonusGameWheelSpinHandler.h"
#include "game/modules/screens/ConsecutiveDayBonusDialog.h"
#include "game/modules/screens/WheelSpinLayer.h"

namespace {

// The screen of this kind on the popup layer, or null.
template <class T>
T* shownPopup() {
    // Looks only at the layer's direct children and returns the first match. The pointer is
    // borrowed from the layer, so callers look it up again on each frame instead of keeping it.
    engine::Node* layer = ViewManager::getPopupLayer();
    if (layer == nullptr) {
        return nullptr;
    }
    for (const auto& child : layer->getChildren()) {
        if (auto* screen = dynamic_cast<T*>(child.get())) {
            return screen;
        }
    }
    return nullptr;
}

// How long a wheel's counters are left to count up before its collect is pressed.
constexpr std::uint64_t WHEEL_COUNT_FRAMES = 150;

}  // namespace

// The director, the autoplay driver and the stream are held by reference and must outlive this
// object. The menuShown, levelShown and openFirstLevel hooks are called without a check, so they
// must be set.
SessionDriver::SessionDriver(engine::Director& director, AutoplayDriver& autoplay, Hooks hooks,
                             std::ostream& out)
    : m_director(director), m_autoplay(autoplay), m_hooks(std::move(hooks)), m_out(out) {}

// The picture is taken before the step changes, and callers tap or press only after this call, so
// it shows the screen as it was before the action.
void SessionDriver::advance(Step next, const std::string& said, const std::string& picture) {
    m_out << "session: " << said << std::endl;
    if (!picture.empty() && m_hooks.screenshot) {
        m_hooks.screenshot(picture);
    }
    m_step = next;
    m_stepStart = m_frame;
}

// Returns false so that a step can end the visit with "return fail(...)". The stored reason is
// what later tells a failed visit from a completed one.
bool SessionDriver::fail(const std::string& reason) {
    m_failure = reason;
    m_out << "session: stopped: " << reason << std::endl;
    m_step = Step::Done;
    return false;
}

bool SessionDriver::popupShown() const {
    if (m_hooks.popupShown) {
        return m_hooks.popupShown();
    }
    const engine::Node* layer = ViewManager::getPopupLayer();
    return layer != nullptr && !layer->getChildren().empty();
}

void SessionDriver::pressBack() {
    m_director.handleKeyPressed(engine::KeyCode::Back);
    m_director.handleKeyReleased(engine::KeyCode::Back);
}

long long SessionDriver::credits() const {
    return m_autoplay.getPlayerProgress().getCurrentCredits();
}

bool SessionDriver::onMenu(std::uint64_t inStep) {
    // A scene that is not the menu yet is just waited for; the step limit in afterFrame() ends a
    // wait that lasts too long.
    if (!m_hooks.menuShown()) {
        return true;
    }
    if (ConsecutiveDayBonusDialog* dialog = shownPopup<ConsecutiveDayBonusDialog>()) {
        // Seen settled, then collected with its button.
        if (inStep >= SETTLE_FRAMES && dialog->getCollectButton() != nullptr) {
            // Read before the tap, so that collectingDailyBonus() can print the balance on both
            // sides of the payment.
            m_creditsBefore = credits();
            advance(Step::CollectDailyBonus,
                    "daily bonus shown: day " + std::to_string(dialog->getDayIndex() + 1) +
                        " of 7, " + std::to_string(dialog->getPendingAmount()) + " coins",
                    "1-daily-bonus.png");
            tapNode(m_director, *dialog->getCollectButton());
        }
        return true;
    }
    // With SETTLE_FRAMES at 30 the key goes out at step frames 29, 59, 89 and so on. Closing a
    // popup does not restart the step, so popups closed in a row share one step limit.
    if (popupShown()) {
        // Each other popup is seen settled, then closed.
        if (inStep % SETTLE_FRAMES == SETTLE_FRAMES - 1) {
            m_out << "session: popup on the main menu closed with the back key" << std::endl;
            pressBack();
        }
        return true;
    }
    if (inStep < SETTLE_FRAMES) {
        return true;
    }
    if (!m_wheelTried) {
        // Set before the wheel is checked, so the wheel gets one try per visit. When the menu step
        // comes round again after the wheel, it goes straight on to the machine.
        m_wheelTried = true;
        BonusGameWheelSpinHandler* wheel = BonusGameWheelSpinHandler::getInstance();
        auto* menu = dynamic_cast<MainMenuScene*>(m_director.getRunningScene());
        engine::Node* button = menu && menu->getMainMenuLayer()
                                   ? menu->getMainMenuLayer()->getDescendantByName("spinNowButton")
                                   : nullptr;
        if (wheel != nullptr && wheel->isWheelReady() && button != nullptr) {
            advance(Step::WaitWheel, "the wheel is ready: its button pressed", "");
            tapNode(m_director, *button);
            return true;
        }
        m_out << "session: the wheel is not ready ("
              << (wheel ? wheel->getWheelTimerString() : std::string("no wheel")) << ")"
              << std::endl;
    }
    advance(Step::WaitLevel, "main menu shown", "4-main-menu.png");
    if (!m_hooks.openFirstLevel()) {
        return fail("the main menu offers no machine to open");
    }
    return true;
}

bool SessionDriver::collectingDailyBonus(std::uint64_t inStep) {
    if (!popupShown()) {
        m_out << "session: daily bonus collected: credits " << m_creditsBefore << " -> "
              << credits() << std::endl;
        m_step = Step::WaitMenu;
        m_stepStart = m_frame;
    } else if (inStep % 120 == 119) {
        // A multiplier day shows its own collect layer; the back key collects there too.
        pressBack();
    }
    return true;
}

bool SessionDriver::wheelTurning() {
    WheelSpinLayer* wheel = shownPopup<WheelSpinLayer>();
    if (wheel == nullptr) {
        return fail("the wheel left before it could be collected");
    }
    if (!wheel->isCollectReady()) {
        return true;
    }
    // Zero means that the collect has not been seen ready; m_frame is at least 1 here, so it
    // cannot be mistaken for that. Ready at frame 1000, the wheel is collected from frame 1150 on.
    if (m_wheelReadyFrame == 0) {
        m_wheelReadyFrame = m_frame;
    }
    if (m_frame - m_wheelReadyFrame < WHEEL_COUNT_FRAMES || wheel->getCollectButton() == nullptr) {
        return true;
    }
    m_creditsBefore = credits();
    // The level bonus is what the total adds to the prize: a total of 1200 with a prize of 1000 is
    // printed as a bonus of 200.
    const int total = wheel->getGrandTotal();
    advance(Step::CollectWheel,
            "wheel stopped: prize " + std::to_string(wheel->getPrize()) + ", level bonus " +
                std::to_string(total - wheel->getPrize()) + ", total " + std::to_string(total),
            "3-wheel-prize.png");
    tapNode(m_director, *wheel->getCollectButton());
    return true;
}

bool SessionDriver::collectingWheel(std::uint64_t inStep) {
    if (!popupShown() && inStep >= SETTLE_FRAMES) {
        m_out << "session: wheel collected: credits " << m_creditsBefore << " -> " << credits()
              << std::endl;
        m_step = Step::WaitMenu;
        m_stepStart = m_frame;
    }
    return true;
}

bool SessionDriver::afterFrame() {
    ++m_frame;
    const std::uint64_t inStep = m_frame - m_stepStart;
    // Playing has no limit, because its length depends on the autoplay's spins. Any other
    // unfinished step fails at its frame 3601, the first one above 3600.
    if (m_step != Step::Playing && m_step != Step::Done && inStep > STEP_LIMIT_FRAMES) {
        return fail("nothing happened for a minute of play at step " +
                    std::to_string(static_cast<int>(m_step)));
    }
    switch (m_step) {
        case Step::WaitMenu:
            return onMenu(inStep);
        case Step::CollectDailyBonus:
            return collectingDailyBonus(inStep);
        case Step::WaitWheel:
            // The wheel must be on screen and 90 frames must have passed since its button was
            // pressed, so the picture shows it well after the tap.
            if (shownPopup<WheelSpinLayer>() != nullptr && inStep >= 3 * SETTLE_FRAMES) {
                advance(Step::WheelTurning, "wheel turning", "2-wheel.png");
            }
            return true;
        case Step::WheelTurning:
            return wheelTurning();
        case Step::CollectWheel:
            return collectingWheel(inStep);
        case Step::WaitLevel:
            if (m_hooks.levelShown() && inStep >= SETTLE_FRAMES) {
                advance(Step::Playing, "machine opened, playing its spins", "5-machine.png");
            }
            return true;
        case Step::Playing:
            // The autoplay driver is run from here only, so its frames count only while a machine
            // is being played.
            if (!m_autoplay.afterFrame()) {
                m_autoplay.finish();
                advance(Step::WaitBackToMenu, "spins played; back to the main menu",
                        "6-after-spins.png");
                // The back key, as a player leaves a machine.
                pressBack();
            }
            return true;
        case Step::WaitBackToMenu:
            if (m_hooks.menuShown() && inStep >= SETTLE_FRAMES) {
                advance(Step::Done, "main menu shown again", "7-main-menu-again.png");
                return false;
            }
            if (inStep % 120 == 119) {
                // A presentation may still hold the menu button: press again a little later.
                pressBack();
            }
            return true;
        case Step::Done:
            return false;
    }
    return false;
}
