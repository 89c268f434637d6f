/*
 * Turns engine events into queued popups, placements, analytics and leaderboard calls. The
 * constructor registers the listeners and the destructor removes them; in between, control arrives
 * through events, the scene-switch calls and answers from the host or the modules. Flags carry
 * state from one event to another: a return to the foreground over the main menu sets the
 * first-load flag again, and the next menu load then repeats the placement and bonus steps.
 * Callbacks that may outlive the object capture a weak pointer to m_alive and test it before
 * touching a member.
 */
#include "game/app/ModuleHandlers.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

#include "engine/bridge/HostBridge.h"
#include "engine/scene/Node.h"
#include "engine/storage/KeyValueStore.h"
#include "game/app/CommonLoadingLayer.h"
#include "game/app/ViewManager.h"
#include "game/economy/PlayerActionsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/events/CustomEvents.h"
#include "game/hud/AnimationsContainer.h"
#include "game/levels/LevelConfigHandler.h"
#include "game/modulecommon/AnalyticsHandler.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ConfigurationStorageHandler.h"
#include "game/modulecommon/LeaderboardManager.h"
#include "game/modulecommon/VersionUpdateModule.h"
#include "game/modules/ads/AdsHandler.h"
#include "game/modules/placement/PlacementHandler.h"
#include "game/popup/MenuPopupLinks.h"
#include "game/popup/MessagePopupLinks.h"
#include "game/popup/ModulePopupLinks.h"
#include "game/popup/PopUpQue.h"
#include "game/popup/VersionUpdatePopupLink.h"

namespace {

constexpr int kListenerPriority = 1;
constexpr const char* kGameReceiver = "ndk-receiver-game";
constexpr const char* kLoadPlacement = "onLoad";
constexpr const char* kExitPlacement = "onExit";

std::int64_t nowSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

double nowMilliseconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(since).count();
}

// Narrows to float before printing, so large values lose their low digits: 16777217 gives
// "16777216.000000". The buffer holds even the largest float, which takes 39 digits, a point, six
// decimals and a sign.
std::string floatText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(static_cast<float>(value)));
    return text;
}

// The cast is unchecked, so this fits only events whose sender passes a std::string. The string
// stays the sender's, and a null payload comes back as null for the caller to test.
const std::string* textPayload(engine::EventCustom& event) {
    return static_cast<const std::string*>(event.getUserData());
}

}  // namespace

ModuleHandlers::ModuleHandlers(engine::EventDispatcher& events, PopUpQue& popups,
                               PlayerProgressManager& progress, LeaderboardManager& leaderboard,
                               Hooks hooks, std::ostream& log)
    : m_events(events),
      m_popups(popups),
      m_progress(progress),
      m_leaderboard(leaderboard),
      m_hooks(std::move(hooks)),
      m_log(log),
      m_sessionStartTime(nowSeconds()) {
    listen(events::MAINMENU_LOADED_EVENT, [this](engine::EventCustom&) { onMainMenuLoaded(); });
    listen(events::APP_COMES_FOREGROUND, [this](engine::EventCustom&) { onAppComesForeground(); });
    listen(events::APP_COMES_BACKGROUND, [this](engine::EventCustom&) { onAppComesBackground(); });
    listen(events::BACKBUTTON_PRESSED_EVENT,
           [this](engine::EventCustom&) { onBackButtonPressed(); });
    // A missing name becomes an empty one, which still clears the pending flag but cannot match
    // the exit placement.
    listen(events::ON_PLACEMENT_ENDED, [this](engine::EventCustom& event) {
        const std::string* name = textPayload(event);
        onPlacementEnded(name ? *name : std::string());
    });
    listen(events::ON_VERSION_UPDATE_ENDED,
           [this](engine::EventCustom&) { m_isVersionUpdateHandled = true; });
    // Without a product id there is nothing to record, so the event is ignored.
    listen(events::INAPP_PURCHASE_DONE, [this](engine::EventCustom& event) {
        if (const std::string* product = textPayload(event)) {
            onPurchaseDone(*product);
        }
    });
    // The three events set the same flag, which makes the next first menu load skip its placement.
    for (const std::string* name : {&events::X_SHARE_MANAGED_BACKGROUND_TASK_STARTED,
                                    &events::MANAGED_BACKGROUND_TASK_STARTED,
                                    &events::INAPP_PURCHASE_MANAGED_BACKGROUND_TASK_STARTED}) {
        listen(*name, [this](engine::EventCustom&) { managedBackgroundEventStarted(); });
    }
    // Whole seconds since the session start: a start at 1000 and a spin at 1042 send "42.000000".
    // Unlike postFirstRunEvent, nothing here limits it to once per version.
    listen(events::FIRST_RUN_TIME_TO_SPIN, [this](engine::EventCustom&) {
        AnalyticsHandler::postCustomEvent(
            "FirstRunTimeToSpin",
            floatText(static_cast<double>(nowSeconds() - m_sessionStartTime)));
    });
    // The payload is itself the number, not a pointer to one. Zero or a negative number selects
    // the default of 100 entries.
    listen(events::OPEN_LEADERBOARD_POPUP, [this](engine::EventCustom& event) {
        const std::intptr_t entries = engine::payloadToValue(event.getUserData());
        onOpenLeaderboard(entries > 0 ? static_cast<unsigned>(entries)
                                      : DEFAULT_LEADERBOARD_ENTRIES);
    });

    // The queued popups.
    listen(events::UNSUPPORTED_LEVEL_SELECTED,
           [this](engine::EventCustom&) { queue(std::make_shared<UnsupportedLevelPopupLink>()); });
    listen(events::OPEN_SETTINGS_POPUP,
           [this](engine::EventCustom&) { queue(std::make_shared<SettingsPopupLink>()); });
    listen(events::OPEN_PURCHASE_SHOP, [this](engine::EventCustom&) {
        queue(std::make_shared<MainShopPopupLink>(m_progress));
    });
    listen(events::OPEN_FREE_COINS_POPUP, [this](engine::EventCustom&) {
        queue(std::make_shared<FreeCoinsPopupLink>(m_progress));
    });
    listen(events::OPEN_PURCHASE_MINI_SHOP, [this](engine::EventCustom&) {
        queue(std::make_shared<PurchasePopupLink>(m_progress));
    });
    listen(events::OPEN_DOWNLOAD_FAILURE_POPUP, [this](engine::EventCustom& event) {
        const auto level = static_cast<int>(engine::payloadToValue(event.getUserData()));
        queue(std::make_shared<DownloadFailPopupLink>(level));
    });
    // The sender must pass an engine::Node pointer: a pointer to another type, converted to void,
    // would not survive this cast reliably.
    listen(events::START_HOME_WHEEL_SPIN, [this](engine::EventCustom& event) {
        auto* button = static_cast<engine::Node*>(event.getUserData());
        queue(std::make_shared<WheelSpinPopupLink>(m_progress, button));
    });
}

// Listeners capture this, so they have to go before the members do. The bridge may already be
// gone, hence the test.
ModuleHandlers::~ModuleHandlers() {
    for (const engine::ListenerId id : m_listeners) {
        m_events.removeEventListener(id);
    }
    if (engine::HostBridge* bridge = engine::HostBridge::getInstance()) {
        bridge->removeCallbackGroup(kGameReceiver);
    }
    removeLeaderboardLoading();
}

// Keeps the id for the destructor. A listener added to m_events directly would go on calling into
// a destroyed object.
void ModuleHandlers::listen(const std::string& name,
                            std::function<void(engine::EventCustom&)> handler) {
    m_listeners.push_back(
        m_events.addCustomEventListener(name, std::move(handler), kListenerPriority));
}

void ModuleHandlers::queue(std::shared_ptr<PopUpTask> task) {
    m_popups.addTask(std::move(task));
}

void ModuleHandlers::beforeSceneSwitch() {
    m_popups.clearAllTasks();
    // A leaderboard still loading belongs to the scene that goes; its answer finds nothing.
    removeLeaderboardLoading();
    // An "onLoad" placement dropped from the queue before it ran will never end: the next
    // first menu load may queue one again.
    if (m_isPlacementPending && !PlacementHandler::isPlacementRunning()) {
        // A placement that is already running keeps the flag; onPlacementEnded clears it.
        m_isPlacementPending = false;
    }
}

void ModuleHandlers::beforeMainMenuScene() {
    m_leaderboard.postLeaderboardPlayerData(nullptr);
}

void ModuleHandlers::requestGameLoadStartTime() {
    engine::HostBridge* bridge = engine::HostBridge::getInstance();
    if (!bridge) {
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    bridge->addCallback(
        kGameReceiver, "getGameLoadStartTime",
        [this, alive](engine::Node*, const engine::Value& parameters) {
            // An answer of the wrong shape changes nothing: the start time stays 0 and a waiting
            // menu time goes on waiting.
            if (alive.expired() || parameters.getType() != engine::Value::Type::Map) {
                return;
            }
            const auto& map = parameters.asValueMap();
            const auto found = map.find("gameLoadStartTime");
            if (found == map.end() || !found->second.isNumber()) {
                return;
            }
            m_gameLoadStartTime = found->second.asDouble();
            // The menu usually shows before the host's answer is in.
            if (m_menuLoadedAt > 0) {
                // With a load start at 1000000 ms and the menu at 1004500 ms this sends 4500.
                // Zeroing m_menuLoadedAt afterwards keeps a second answer from measuring again.
                postFirstRunEvent("FirstRunLoadTime", m_menuLoadedAt - m_gameLoadStartTime);
                m_menuLoadedAt = 0;
            }
        });
    // The callback is registered before the question is sent, so the answer cannot arrive with
    // nobody to take it.
    bridge->sendMessage("removeSplashScreen", engine::Value(), kGameReceiver);
    bridge->sendMessage("getGameLoadStartTime", engine::Value(), kGameReceiver);
}

// The key joins name and version, such as "FirstRunLoadTime_1.2" for version "1.2". A key not
// stored yet reads as true, so the first call posts and then stores false; a new version has a new
// key and posts once more.
void ModuleHandlers::postFirstRunEvent(const std::string& name, double value) {
    const std::string key =
        name + "_" + ConfigurationStorageHandler::getInstance()->getValueForKey("APP_VERSION");
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    if (!store.getBoolForKey(key, true)) {
        return;
    }
    AnalyticsHandler::postCustomEvent(name, floatText(value));
    store.setBoolForKey(key, false);
}

// The order of the steps is the order in which popups enter the queue: placement, daily bonus,
// version update. The first-load flag is dropped only after the block that depends on it.
void ModuleHandlers::onMainMenuLoaded() {
    if (m_isFirstMenuLoad) {
        m_sessionStartTime = nowSeconds();
        // The launch's load time: sent once the host has said when the load started.
        if (!m_loadTimeMeasured) {
            // Never reset, because a return to the foreground makes a later menu load count as
            // first again, and its time since launch would not be a load time.
            m_loadTimeMeasured = true;
            if (m_gameLoadStartTime > 0) {
                postFirstRunEvent("FirstRunLoadTime", nowMilliseconds() - m_gameLoadStartTime);
            } else {
                // The host has not answered yet; its callback finds this time and posts the
                // difference.
                m_menuLoadedAt = nowMilliseconds();
            }
        }
        // The mark is used up here: it suppresses one placement, while the daily bonus below is
        // still queued.
        if (m_hasManagedBackgroundTask) {
            m_hasManagedBackgroundTask = false;
            m_leaderboard.setManagedBackgroundTask(false);
        } else if (!m_isPlacementPending && !PlacementHandler::isPlacementRunning()) {
            // Set when queued, not when shown, so another first load cannot add a second placement
            // while this one waits.
            m_isPlacementPending = true;
            queue(std::make_shared<PlacementPopupLink>(kLoadPlacement));
        }
        showConsecutiveDayBonusPopup();
    }
    checkAndAwardOffersCoins();
    m_isFirstMenuLoad = false;
    if (!m_isVersionUpdateHandled) {
        VersionUpdateModule* update = VersionUpdateModule::getInstance();
        if (update->isUpdateAlertAvailable()) {
            m_isVersionUpdateHandled = true;
            queue(std::make_shared<VersionUpdatePopupLink>());
        } else {
            std::weak_ptr<bool> alive = m_alive;
            // The alert may arrive long after this load, so onUpdateAlertLoaded checks the state
            // afresh.
            update->setCallBack([this, alive](bool forced) {
                if (!alive.expired()) {
                    onUpdateAlertLoaded(forced);
                }
            });
        }
    }
}

// The alert may have been queued or finished since the callback was set, hence the first test. An
// optional alert that arrives away from the menu is not lost: the handled flag stays false and the
// next menu load finds it.
void ModuleHandlers::onUpdateAlertLoaded(bool forced) {
    if (m_isVersionUpdateHandled || !VersionUpdateModule::getInstance()->isUpdateAlertAvailable()) {
        return;
    }
    // A forced update interrupts wherever the player is; any other waits for the main menu.
    if (forced || (m_hooks.isMainMenuShowing && m_hooks.isMainMenuShowing())) {
        m_isVersionUpdateHandled = true;
        queue(std::make_shared<VersionUpdatePopupLink>());
    }
}

void ModuleHandlers::showConsecutiveDayBonusPopup() {
    queue(std::make_shared<DailyBonusPopupLink>(m_progress));
}

// Clearing right after the credit keeps the next menu load from paying the same coins again.
void ModuleHandlers::checkAndAwardOffersCoins() {
    const int coins = AdsHandler::getPendingOffersReward();
    if (coins > 0) {
        m_progress.changeCreditsBy(coins, true, true);
        AdsHandler::clearPendingOffersReward();
    }
}

void ModuleHandlers::managedBackgroundEventStarted() {
    m_hasManagedBackgroundTask = true;
}

void ModuleHandlers::onAppComesForeground() {
    // A new analytics session for every return (the launch opened the first one).
    if (!m_hooks.isFreshLaunch || !m_hooks.isFreshLaunch()) {
        AnalyticsHandler::startGameAnalyticsSession();
    }
    LevelConfigHandler::downloadNewConfiguration();
    if (m_hooks.isMainMenuShowing && m_hooks.isMainMenuShowing()) {
        LevelConfigHandler::refreshLevelConfig();
        // This only arms the first-load steps; they run when the next menu-loaded event comes.
        m_isFirstMenuLoad = true;
    }
    m_leaderboard.onEnterForeground();
    if (engine::HostBridge* bridge = engine::HostBridge::getInstance()) {
        bridge->sendMessage("removeSplashScreen", engine::Value(), kGameReceiver);
    }
    // The caches may have been emptied while away.
    AnimationsContainer::preloadAllAnimations("icon_home_coin.png");
}

void ModuleHandlers::onAppComesBackground() {
    // Counted from the latest first menu load, or from construction before that. Once sent, later
    // trips to the background in the same version send nothing.
    postFirstRunEvent("FirstRunSessionLength",
                      static_cast<double>(nowSeconds() - m_sessionStartTime));
    // Reports the usage counters and ends the analytics session.
    PlayerActionsManager::logUserActions();
    m_leaderboard.onEnterBackground();
}

// Ignored while a placement runs or once the exit has begun, so repeated presses do not stack exit
// placements.
void ModuleHandlers::onBackButtonPressed() {
    if (PlacementHandler::isPlacementRunning() || m_isExiting) {
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    // The end can be reported both by this completion and by the placement-ended event. Both lead
    // to exitGame, which acts only on the first.
    PlacementHandler::showPlacementAt(kExitPlacement, ViewManager::getPopupLayer(), [this, alive] {
        if (alive.expired()) {
            return;
        }
        m_isPlacementPending = false;
        exitGame();
    });
}

void ModuleHandlers::onPlacementEnded(const std::string& name) {
    // Cleared whatever the name, so the end of any placement lets the next first menu load queue
    // one.
    m_isPlacementPending = false;
    if (name == kExitPlacement) {
        exitGame();
    }
}

void ModuleHandlers::exitGame() {
    if (m_isExiting) {
        return;
    }
    // Set before the dispatch below, so a listener that leads back here returns at once.
    m_isExiting = true;
    m_events.dispatchCustomEvent(events::LOCAL_NOTIFICATION_REGISTER);
    PlayerActionsManager::logUserActions();
    m_log << "slots: the back key on the main menu ends the game" << std::endl;
    if (m_hooks.endGame) {
        m_hooks.endGame();
    }
}

// The product is recorded before the backup so that the backup can include it. Ads are skipped
// after any product, whichever was bought.
void ModuleHandlers::onPurchaseDone(const std::string& productId) {
    m_progress.addPurchasedProduct(productId);
    m_progress.backupUser();
    PlacementHandler::setSkipAds(true);
}

// Posts the player's own row first and opens the board from the completion. The loading layer also
// serves as the request's token: a scene switch resets m_leaderboardLoading, so a late answer no
// longer matches its captured layer and is dropped.
void ModuleHandlers::onOpenLeaderboard(unsigned entries) {
    // One board at a time: a second request while the first loads would leave a loading
    // layer that nothing removes.
    if (m_leaderboardLoading) {
        return;
    }
    engine::Node* layer = ViewManager::getPopupLayer();
    if (!layer) {
        return;
    }
    m_leaderboardLoading = CommonModuleUtils::getLoadingLayer();
    if (m_leaderboardLoading) {
        layer->addChild(m_leaderboardLoading);
    }
    std::weak_ptr<bool> alive = m_alive;
    // A counted copy, not a bare address: while the callback holds it, no new layer can take the
    // same address and pass for this one.
    auto loading = m_leaderboardLoading;
    m_leaderboard.postLeaderboardPlayerData(
        [this, alive, loading, entries](LeaderboardHandler*, bool ok) {
            // Nothing to do for a board whose scene has gone (the queue was cleared with it).
            if (alive.expired() || m_leaderboardLoading != loading) {
                return;
            }
            if (!ok) {
                removeLeaderboardLoading();
                queue(std::make_shared<LeaderboardLoadFailPopupLink>(LEADERBOARD_FAILED_TEXT));
                return;
            }
            // A popup that came first must stay reachable while the board waits for its turn.
            if (m_popups.isShowing()) {
                removeLeaderboardLoading();
            }
            queue(std::make_shared<LeaderboardPopupLink>(
                entries, [this, alive, loading](bool loaded, const std::string& message) {
                    if (alive.expired()) {
                        return;
                    }
                    // Removes only this request's own layer; by now it may be gone already, or a
                    // later request may have put up another.
                    if (m_leaderboardLoading == loading) {
                        removeLeaderboardLoading();
                    }
                    if (!loaded) {
                        queue(std::make_shared<LeaderboardLoadFailPopupLink>(message));
                    }
                }));
        });
}

// Can be called with no layer up. Resetting the pointer also lets onOpenLeaderboard accept the
// next request.
void ModuleHandlers::removeLeaderboardLoading() {
    if (m_leaderboardLoading) {
        m_leaderboardLoading->removeFromParent();
        m_leaderboardLoading = nullptr;
    }
}
