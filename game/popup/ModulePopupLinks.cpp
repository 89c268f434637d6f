/*
 * Connects the queue to popups owned by other modules. Each process() opens its module's screen on
 * the popup layer and passes a closure that applies the result, such as adding won or bought
 * coins, and then calls the completer so the task ends. The closures capture what they need
 * instead of the task itself; the progress manager is captured by reference, so it must outlive
 * the open screen.
 */
#include "game/popup/ModulePopupLinks.h"

#include <climits>

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "game/app/ViewManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/events/CustomEvents.h"
#include "game/modules/BonusGameWheelSpinHandler.h"
#include "game/modules/ConsecutiveXDayBonusHandler.h"
#include "game/modules/placement/PlacementHandler.h"
#include "game/modules/screens/LeaderboardScreens.h"
#include "game/modules/screens/PurchaseShopScreens.h"

namespace {

// Zero or negative amounts leave the balance alone, so callers can pass on the result of a screen
// that was closed without a win or purchase.
void addCredits(PlayerProgressManager& progress, int coins, bool animate) {
    if (coins > 0) {
        progress.changeCreditsBy(coins, animate, true);
    }
}

}  // namespace

void PlacementPopupLink::process() {
    PlacementHandler::showPlacementAt(m_placementName, ViewManager::getPopupLayer(),
                                      [done = completer(), name = m_placementName] {
                                          if (auto* director = engine::Director::getInstance()) {
                                              // The payload is read during the dispatch only.
                                              std::string payload = name;
                                              // Listeners hear that the placement has ended before
                                              // the task completes. Without a director the event
                                              // is skipped, but the task still completes.
                                              director->getEventDispatcher().dispatchCustomEvent(
                                                  events::ON_PLACEMENT_ENDED, &payload);
                                          }
                                          done();
                                      });
}

void DailyBonusPopupLink::process() {
    ConsecutiveXDayBonusHandler::showConsecutiveDayBonus(
        ViewManager::getPopupLayer(),
        [done = completer(), &progress = m_progress](int amount, ConsecutiveDayReward reward,
                                                     bool /*multiplied*/) {
            // `amount` is added as credits only for a coin reward; for other rewards it is ignored
            // here and the task just completes.
            if (reward == CONSECUTIVE_DAY_REWARD_COINS) {
                addCredits(progress, amount, false);
            }
            done();
        });
}

WheelSpinPopupLink::WheelSpinPopupLink(PlayerProgressManager& progress, engine::Node* spinButton)
    : m_progress(progress), m_spinButton(spinButton) {}

void WheelSpinPopupLink::process() {
    BonusGameWheelSpinHandler::showBonusGameWheelSpinLayer(
        ViewManager::getPopupLayer(), m_spinButton.get(), 1,
        [done = completer(), &progress = m_progress](int coins) {
            // A wheel that could not be shown answers 0: its timer must not start again then,
            // or the player would wait a whole interval for a spin never played.
            if (coins > 0) {
                // A win of 500 restarts the timer and adds 500 credits; an answer of 0 does
                // neither, yet still completes the task.
                BonusGameWheelSpinHandler::getInstance()->setWheelPreSpinTime();
            }
            addCredits(progress, coins, false);
            done();
        });
}

void MainShopPopupLink::process() {
    PurchaseShopScreens::showPurchaseShopUI(
        ViewManager::getPopupLayer(), [done = completer(), &progress = m_progress](int coins) {
            // Shop coins are added with the animate flag on, unlike the daily bonus and the wheel,
            // which pass false.
            addCredits(progress, coins, true);
            done();
        });
}

void PurchasePopupLink::process() {
    PurchaseShopScreens::showMiniShopUI(ViewManager::getPopupLayer(),
                                        [done = completer(), &progress = m_progress](int coins) {
                                            addCredits(progress, coins, true);
                                            done();
                                        });
}

void LeaderboardPopupLink::process() {
    // The count is unsigned but the screen takes an int, so larger values are capped: 100 stays
    // 100, while 3000000000 becomes INT_MAX instead of turning negative.
    const int count =
        m_count > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(m_count);
    auto done = completer();
    const bool shown = LeaderboardScreens::showLeaderboardPopup(
        ViewManager::getPopupLayer(), count,
        [result = m_result](bool ok, const std::string& message) {
            if (result) {
                result(ok, message);
            }
        },
        done);
    if (!shown) {
        done();  // no dialog will ever close: the queue must not wait for it
    }
}
