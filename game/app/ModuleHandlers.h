#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"

namespace engine {
class Node;
}
class LeaderboardManager;
class PlayerProgressManager;
class PopUpQue;
class PopUpTask;

// The composition root's handlers of the service modules' events and its steps around the
// main menu and the application's lifecycle:
//
// - popups asked for by the menu, the levels and the modules go through the popup queue
//   (settings, free coins, shops, wheel, leaderboard, download failure, unsupported level);
// - the first main-menu load of a launch (or of a return to the foreground) queues the
//   "onLoad" placement (not when the trip away was a share, an ad or a purchase of the game
//   itself), then the daily bonus, then the version update; every load awards pending
//   offer-wall coins;
// - the back key on the main menu shows the "onExit" placement and then ends the game;
// - going to the background and back reports usage, posts the leaderboard, refreshes the
//   level catalogue and opens a new analytics session; the first-run analytics events go out
//   once per application version.
//
// Listeners are registered with priority 1 on construction (register it before the lifecycle,
// so its steps run before the sounds pause or resume) and removed on destruction. Everything
// it is handed must outlive it; module singletons must be running while it lives.
class ModuleHandlers {
public:
    struct Hooks {
        // True while the main menu is the running scene.
        std::function<bool()> isMainMenuShowing;
        // True until the application first went to the background.
        std::function<bool()> isFreshLaunch;
        // Ends the application (the frame loop stops, the state is written).
        std::function<void()> endGame;
    };

    static constexpr const char* LEADERBOARD_FAILED_TEXT =
        "Leaderboard failed!\nCheck internet connection";
    static constexpr unsigned DEFAULT_LEADERBOARD_ENTRIES = 100;

    ModuleHandlers(engine::EventDispatcher& events, PopUpQue& popups,
                   PlayerProgressManager& progress, LeaderboardManager& leaderboard, Hooks hooks,
                   std::ostream& log);
    ~ModuleHandlers();
    ModuleHandlers(const ModuleHandlers&) = delete;
    ModuleHandlers& operator=(const ModuleHandlers&) = delete;

    // Every scene switch: the queue is emptied first (a popup still open goes with its scene).
    void beforeSceneSwitch();
    // "OPEN_MAIN_MENU_SCENE", before the menu is made: the player's row goes to the
    // leaderboard.
    void beforeMainMenuScene();

    // Asks the host when it started loading the game, for the first-run load time.
    void requestGameLoadStartTime();

    bool isPlacementPending() const { return m_isPlacementPending; }
    bool hasManagedBackgroundTask() const { return m_hasManagedBackgroundTask; }
    bool isVersionUpdateHandled() const { return m_isVersionUpdateHandled; }
    bool isFirstMenuLoad() const { return m_isFirstMenuLoad; }

private:
    void listen(const std::string& name, std::function<void(engine::EventCustom&)> handler);
    void queue(std::shared_ptr<PopUpTask> task);

    void onMainMenuLoaded();
    void onAppComesForeground();
    void onAppComesBackground();
    void onBackButtonPressed();
    void onPlacementEnded(const std::string& name);
    void onOpenLeaderboard(unsigned entries);
    void onPurchaseDone(const std::string& productId);
    void onUpdateAlertLoaded(bool forced);
    void showConsecutiveDayBonusPopup();
    void checkAndAwardOffersCoins();
    void managedBackgroundEventStarted();
    // The completion of the exit placement: reminders to the host, usage reported, the end.
    void exitGame();
    void removeLeaderboardLoading();
    // Once per application version: the custom event `name` with `value`.
    void postFirstRunEvent(const std::string& name, double value);

    engine::EventDispatcher& m_events;
    PopUpQue& m_popups;
    PlayerProgressManager& m_progress;
    LeaderboardManager& m_leaderboard;
    Hooks m_hooks;
    std::ostream& m_log;
    std::vector<engine::ListenerId> m_listeners;
    // Answers that arrive after the handlers are gone find this expired.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    bool m_isFirstMenuLoad = true;
    bool m_isPlacementPending = false;
    bool m_hasManagedBackgroundTask = false;
    bool m_isVersionUpdateHandled = false;
    bool m_isExiting = false;
    std::int64_t m_sessionStartTime = 0;  // seconds since the epoch
    double m_gameLoadStartTime = 0;       // milliseconds since the epoch; 0 until the host tells
    double m_menuLoadedAt = 0;            // the first menu load, while the host has not told
    bool m_loadTimeMeasured = false;      // the load time is of the launch's first menu only
    engine::RefPtr<engine::Node> m_leaderboardLoading;  // on screen while the board loads
};
