#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/base/RefPtr.h"
#include "game/app/ContentLocator.h"
#include "game/app/SlotsOptions.h"

namespace engine {
class Director;
class PlatformView;
}  // namespace engine
class AppLifecycle;
class AutoplayDriver;
class LeaderboardManager;
class ModuleHandlers;
class PopUpQue;
class ServicePlatform;
class LevelButton;
class MainMenuScene;
class SessionDriver;
class BonusGamesManager;
class BundleManager;
class GameModeManager;
class GameOutcomeStorage;
class GameScene;
class GameSettingsManager;
class GridAnimationManager;
class LevelAssetsManager;
class LevelManager;
class PlayerProgressManager;
class SoundEngine;
class Spinner;
class WinAnimationsManager;

// The `slots` program without its main(): the window (or the offscreen surface with silent
// audio), the search paths over the packaged and generated content, the player's state in the
// process-wide key/value store of the writable folder, every manager the in-level scene
// borrows, and the running scene: the main menu, or the in-level scene of the level opened from
// it (or given on the command line, in which case the back key leaves the game).
//
// State is saved whenever credits change (the win of a spin is credited when the spin starts),
// after every spin, and when the program ends. One instance per process.
class SlotsApplication {
public:
    SlotsApplication(SlotsOptions options, ContentRoots roots, std::ostream& out,
                     std::ostream& err);
    ~SlotsApplication();
    SlotsApplication(const SlotsApplication&) = delete;
    SlotsApplication& operator=(const SlotsApplication&) = delete;

    // Everything up to the first frame of the level. False with a message naming what failed.
    bool start(std::string& error);
    // The frame loop until the window closes, the game ends, the autoplay is done, the
    // options' frame limit or `shouldQuit` answers true; then the state is saved. The process
    // exit status.
    int run(const std::function<bool()>& shouldQuit = nullptr);
    // Writes the player's state now.
    void saveState();

    engine::Director& getDirector() { return *m_director; }
    engine::PlatformView& getView() { return *m_view; }
    GameScene* getGameScene() const;
    PlayerProgressManager& getPlayerProgress() { return *m_playerProgress; }
    GameModeManager& getGameModes() { return *m_gameModes; }
    GameOutcomeStorage& getOutcomeStorage() { return *m_outcomeStorage; }
    Spinner& getSpinner() { return *m_spinner; }
    BundleManager& getBundles() { return *m_bundles; }
    AutoplayDriver* getAutoplay() { return m_autoplay.get(); }
    const SlotsOptions& getOptions() const { return m_options; }

    // Builds and shows the in-level scene of the player's current level ("OPEN_INGAME_SCENE").
    bool createIngameScene(std::string& error);
    // Tears the in-level scene down and shows the main menu ("OPEN_MAIN_MENU_SCENE").
    bool showMainMenu(std::string& error);
    MainMenuScene* getMainMenu() const;
    SessionDriver* getSession() const { return m_session.get(); }
    // Going to the background and back (the view's enterBackground/enterForeground reach it).
    AppLifecycle* getLifecycle() const { return m_lifecycle.get(); }
    // The popups outside a spin, one at a time; emptied at every scene switch.
    PopUpQue* getPopUpQue() const { return m_popups.get(); }
    LeaderboardManager* getLeaderboard() const { return m_leaderboard.get(); }
    ModuleHandlers* getModuleHandlers() const { return m_moduleHandlers.get(); }
    // The host application and the HTTP client of the service modules.
    ServicePlatform* getServicePlatform() const { return m_platform.get(); }

private:
    void setUpContentPaths();
    void startServices();
    void clearPopupsBeforeSceneSwitch();
    void addObservers();
    void releaseScenes();
    bool startsOnMenu() const;
    // True while a popup (queued or shown directly) is on the popup layer.
    bool isPopupOnScreen() const;
    // Prints a line when a popup comes up or the last one goes.
    void reportPopupChange();
    bool tapFirstPlayableLevel();
    static LevelButton* firstPlayableLevelButton(MainMenuScene& menu);
    void saveScreenshot(const std::string& name);

    SlotsOptions m_options;
    ContentRoots m_roots;
    std::ostream& m_out;
    std::ostream& m_err;

    // The director first: every node binds to it and must go before it.
    std::unique_ptr<engine::Director> m_director;
    std::unique_ptr<engine::PlatformView> m_view;
    // The modules' host and network: made before them, gone after them.
    std::unique_ptr<ServicePlatform> m_platform;
    std::unique_ptr<GameSettingsManager> m_settings;
    std::unique_ptr<WinAnimationsManager> m_winAnimations;
    std::unique_ptr<GridAnimationManager> m_gridAnimations;
    std::unique_ptr<LevelManager> m_levels;
    std::unique_ptr<LevelAssetsManager> m_levelAssets;
    std::unique_ptr<BonusGamesManager> m_bonusGames;
    std::unique_ptr<PlayerProgressManager> m_playerProgress;
    std::unique_ptr<BundleManager> m_bundles;
    std::unique_ptr<GameModeManager> m_gameModes;
    std::unique_ptr<GameOutcomeStorage> m_outcomeStorage;
    std::unique_ptr<Spinner> m_spinner;
    std::unique_ptr<SoundEngine> m_soundEngine;
    std::unique_ptr<LeaderboardManager> m_leaderboard;
    std::unique_ptr<PopUpQue> m_popups;
    std::unique_ptr<AutoplayDriver> m_autoplay;
    engine::RefPtr<GameScene> m_scene;
    engine::RefPtr<MainMenuScene> m_menu;
    std::unique_ptr<SessionDriver> m_session;
    // Before the lifecycle: its steps run before the sounds pause or resume.
    std::unique_ptr<ModuleHandlers> m_moduleHandlers;
    std::unique_ptr<AppLifecycle> m_lifecycle;
    bool m_popupOnScreen = false;
};
