/*
 * Builds the whole game, runs it and takes it down again. start() makes the director and the view,
 * then the managers in dependency order, then the service modules and the event listeners, and
 * ends by showing either the main menu or a level. From then on scenes change through the two
 * open-scene events, whose listeners call createIngameScene() and showMainMenu(). run() drives the
 * frames and turns the outcome into an exit status. Scenes and handlers borrow the managers by
 * reference, so the destructor's order matters as much as that of start().
 */
#include "game/app/SlotsApplication.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioEngine.h"
#include "engine/audio/sdl2/AudioBackend.h"
#include "engine/events/EventDispatcher.h"
#include "engine/files/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/PlatformView.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "game/app/AppLifecycle.h"
#include "game/app/AutoplayDriver.h"
#include "game/app/GameLoop.h"
#include "game/app/GameServices.h"
#include "game/app/MainMenuLayer.h"
#include "game/app/MainMenuScene.h"
#include "game/app/ModuleHandlers.h"
#include "game/app/ResolutionSelector.h"
#include "game/app/ServiceModules.h"
#include "game/app/SessionDriver.h"
#include "game/app/ViewManager.h"
#include "game/bonus/BonusGamePickAnObjectSimulator.h"
#include "game/bonus/BonusGamesManager.h"
#include "game/bonus/MagiLairBonusGameSimulator.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/economy/UserDefaultsDataStorageManager.h"
#include "game/events/CustomEvents.h"
#include "game/flow/GameScene.h"
#include "game/hud/AnimationsContainer.h"
#include "game/hud/HudLayer.h"
#include "game/levels/BundleManager.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/levels/LevelButton.h"
#include "game/levels/LevelConfigHandler.h"
#include "game/modulecommon/LeaderboardManager.h"
#include "game/modules/BonusGameWheelSpinHandler.h"
#include "game/outcome/GameOutcomeStorage.h"
#include "game/popup/GameMenuPopup.h"
#include "game/popup/PopUpQue.h"
#include "game/reels/GridAnimationManager.h"
#include "game/reels/GridLayer.h"
#include "game/reels/SlotGridStructure.h"
#include "game/reels/SpinItemFactory.h"
#include "game/reels/SpinLineFactory.h"
#include "game/reels/WinAnimationsManager.h"
#include "game/reels/WinlineLayer.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"
#include "game/sound/SoundEngine.h"
#include "game/sound/SoundsHandler.h"

namespace {

constexpr int kListenerPriority = 1;

// The bonus rules draw from generators of their own; a seeded run seeds them apart from the
// slot engine so that neither changes the other's sequence.
constexpr std::uint32_t kMagiLairSeedSalt = 0x9e3779b9u;
// XOR with a fixed salt gives each generator its own seed from the one on the command line, and
// the same one on each run. Seed 0 gives the salt itself; seed 1 gives 0x85ebca6a here.
constexpr std::uint32_t kPickAnObjectSeedSalt = 0x85ebca6bu;
// The reels' filler tiles too, so that a seeded run looks the same every time.
constexpr std::uint32_t kPresentationSeedSalt = 0xc2b2ae35u;
constexpr std::uint32_t kWheelSeedSalt = 0x27d4eb2fu;

// The coin of the celebrations' fountain, preloaded with them.
constexpr const char* kCelebrationCoinPicture = "icon_home_coin.png";

}  // namespace

SlotsApplication::SlotsApplication(SlotsOptions options, ContentRoots roots, std::ostream& out,
                                   std::ostream& err)
    : m_options(std::move(options)), m_roots(std::move(roots)), m_out(out), m_err(err) {}

// Also runs after a start() that failed halfway, when the later members are still null; resetting
// those does nothing. Progress is saved first, while its manager is still alive. The lifecycle and
// the module handlers go next, because they hold callbacks into this object and references to the
// managers released below.
SlotsApplication::~SlotsApplication() {
    saveState();
    m_lifecycle.reset();
    m_moduleHandlers.reset();
    if (m_popups) {
        m_popups->clearAllTasks();
    }
    releaseScenes();
    // The managers go in the reverse order of their making, the director after them.
    m_autoplay.reset();
    m_popups.reset();
    m_leaderboard.reset();
    m_soundEngine.reset();
    m_spinner.reset();
    m_outcomeStorage.reset();
    m_gameModes.reset();
    m_bundles.reset();
    m_playerProgress.reset();
    m_bonusGames.reset();
    m_levelAssets.reset();
    m_levels.reset();
    m_gridAnimations.reset();
    m_winAnimations.reset();
    m_settings.reset();
    // Takes out the hook that start() installed, so no scene change calls it from here on. The
    // modules then stop before the platform they talk through, and the platform goes before the
    // director it was given.
    ViewManager::setBeforeSceneChange(nullptr);
    stopGameServices();
    m_platform.reset();
    m_view.reset();
    m_director.reset();
}

void SlotsApplication::releaseScenes() {
    // Without a director start() never got as far as making a scene, so there is nothing to
    // release.
    if (!m_director) {
        return;
    }
    // The scenes borrow the managers: they must go first.
    m_session.reset();
    m_scene.reset();
    m_menu.reset();
    m_director->end();
    // One step with no elapsed time follows end(), still before the destructor starts to release
    // the managers that the scenes use.
    m_director->step(0.0f);
}

// Used at the end of run(), by the lifecycle callback and by the destructor, so it can run several
// times. The backup comes before the flush, because the progress is stored through the same
// key-value store; the other way round, the newest progress would miss this flush. The progress
// manager is null when start() failed early.
void SlotsApplication::saveState() {
    if (m_playerProgress) {
        m_playerProgress->backupUser();
    }
    engine::KeyValueStore::getInstance().flush();
}

GameScene* SlotsApplication::getGameScene() const {
    return m_scene.get();
}

void SlotsApplication::setUpContentPaths() {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // Relative names resolve in the generated content first (pictures, sounds, the levels),
    // then in the packaged content (layouts, texts).
    files.setDefaultResourceRootPath(m_roots.generated);
    ResolutionSelector::setResolution(*m_director);
    files.addSearchPath(m_roots.packaged);
    // The service modules' packaged files (the level catalogue, the build configuration) live
    // beside their code; a packaged application merges these folders into its resource root.
    // Each folder is searched as the modules' own search paths would find it there.
    const std::filesystem::path game = std::filesystem::path(m_roots.packaged) / ".." / "game";
    for (const char* area : {"levels", "modulecommon", "modules"}) {
        const std::filesystem::path resources = (game / area / "resources").lexically_normal();
        std::error_code ec;
        // The error code form does not throw for a missing folder: ec is set and the loop body is
        // skipped, so an area without resources adds no path. Only the folders below "resources"
        // are added, not that folder itself.
        for (auto it = std::filesystem::recursive_directory_iterator(resources, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec)) {
                files.addSearchPath(it->path().string());
            }
        }
    }
}

// Needs the director and the loaded player progress. The platform is made first because the
// modules are started on it, and the screens are installed last because they are handed to modules
// that already run.
void SlotsApplication::startServices() {
    // The build settings: the file named on the command line, else the writable folder's.
    const std::filesystem::path writable = engine::FileUtils::getInstance().getWritablePath();
    const std::filesystem::path settings = m_options.settingsFile.empty()
                                               ? writable / "Settings.plist"
                                               : std::filesystem::path(m_options.settingsFile);
    // The log callback captures this object, so the platform must not outlive it; the destructor
    // resets the platform explicitly.
    m_platform = std::make_unique<ServicePlatform>(
        *m_director, writable, settings,
        [this](const std::string& line) { m_err << "slots: host: " << line << "\n"; });
    startServiceModules(*m_director, *m_platform, ResolutionSelector::getResultionString(),
                        *m_playerProgress);
    installModuleScreens();
}

void SlotsApplication::clearPopupsBeforeSceneSwitch() {
    // The module handlers take over the clean-up as soon as they exist. Before that the queue is
    // emptied directly, and with neither there is nothing to clear.
    if (m_moduleHandlers) {
        m_moduleHandlers->beforeSceneSwitch();
    } else if (m_popups) {
        m_popups->clearAllTasks();
    }
}

// On failure it returns false with the reason in error and leaves what was already made to the
// destructor. The order is fixed by the constructors: each manager takes references to ones made
// above it, so moving a line up can dereference a null pointer.
bool SlotsApplication::start(std::string& error) {
    m_director = std::make_unique<engine::Director>();
    engine::PlatformOptions viewOptions;
    viewOptions.headless = m_options.headless;
    viewOptions.width = m_options.width;
    viewOptions.height = m_options.height;
    viewOptions.title = "SlotGame";
    viewOptions.resizable = true;
    m_view = engine::PlatformView::create(viewOptions, &error);
    if (!m_view) {
        // The view's own message is already in error. The right side is built in full before the
        // assignment, so that message ends up at the end of the new one.
        error = "cannot open the " +
                std::string(m_options.headless ? "offscreen surface" : "window") + ": " + error;
        return false;
    }
    m_view->attach(*m_director);
    m_director->setAnimationInterval(1.0 / 60.0);
    if (m_options.headless) {
        engine::AudioEngine::setInstance(std::make_unique<engine::SilentAudioEngine>());
    } else {
        engine::AudioEngine::setInstance(engine::createAudioEngine(
            engine::chooseAudioBackend(), m_director->getMainThreadQueue()));
    }
    setUpContentPaths();

    // Tests whether a seed was given, not its value, so seed 0 also makes a seeded run. Without a
    // seed none of these generators is seeded here.
    if (m_options.seed) {
        RandomNumberGenerator::seed(*m_options.seed);
        MagiLairBonusGameSimulator::seed(*m_options.seed ^ kMagiLairSeedSalt);
        BonusGamePickAnObjectSimulator::seed(*m_options.seed ^ kPickAnObjectSeedSalt);
        // The coin effects scatter with the C library's generator.
        ::srand48(static_cast<long>(*m_options.seed ^ kPresentationSeedSalt));
    }

    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    m_settings = std::make_unique<GameSettingsManager>("data/GameSettings.json");
    // Stops before the player progress is built on these settings, and passes the report on as the
    // reason.
    if (!m_settings->getReport().ok()) {
        error = m_settings->getReport().toString();
        return false;
    }
    m_winAnimations = std::make_unique<WinAnimationsManager>("data/WinAnimations.json");
    m_gridAnimations = std::make_unique<GridAnimationManager>(*m_winAnimations);
    m_levels = std::make_unique<LevelManager>();
    m_levelAssets = std::make_unique<LevelAssetsManager>(*m_levels, *m_winAnimations);
    m_bonusGames = std::make_unique<BonusGamesManager>();
    m_playerProgress = std::make_unique<PlayerProgressManager>(
        *m_settings, std::make_shared<UserDefaultsDataStorageManager>(store), true,
        &m_director->getEventDispatcher());
    // The saved state must be loaded before startServices(), because the modules read the progress
    // as they start, and before the bet index option below, which would otherwise be overwritten
    // by the backup.
    m_playerProgress->configUserFromBackup();
    m_bundles = std::make_unique<BundleManager>(ResolutionSelector::getResultionString(), *m_levels,
                                                *m_levelAssets, *m_playerProgress, *m_bonusGames,
                                                m_director->getEventDispatcher());
    m_bundles->setContentRoot(m_roots.generated);
    m_gameModes = std::make_unique<GameModeManager>(m_director->getEventDispatcher());
    m_outcomeStorage = std::make_unique<GameOutcomeStorage>();
    m_spinner = std::make_unique<Spinner>(*m_gameModes, *m_outcomeStorage);
    m_soundEngine = std::make_unique<SoundEngine>(
        *m_levelAssets, *m_playerProgress, SoundsHandler::getInstance(), m_director->getScheduler(),
        m_director->getEventDispatcher());
    m_leaderboard =
        std::make_unique<LeaderboardManager>(*m_playerProgress, m_director->getEventDispatcher());
    m_popups = std::make_unique<PopUpQue>();

    startServices();
    if (m_options.seed) {
        // The wheel's prize too, so that a seeded visit pays the same every time.
        BonusGameWheelSpinHandler::seedRandom(*m_options.seed ^ kWheelSeedSalt);
    }
    ViewManager::setBeforeSceneChange([] { SoundsHandler::getInstance().stopAllSfxs(false); });

    m_bundles->setCatalogueRefresh([] { LevelConfigHandler::refreshLevelConfig(); });
    m_bundles->configureLevels();
    // Creates m_moduleHandlers, which is used without a null check further down for the load start
    // time, so this call cannot move below that one.
    addObservers();
    m_lifecycle = std::make_unique<AppLifecycle>(
        *m_director, [this] { saveState(); }, &m_err);
    m_outcomeStorage->reset();
    // The launch is the first session of the leaderboard.
    m_leaderboard->onEnterForeground();
    AnimationsContainer::preloadAllAnimations(kCelebrationCoinPicture);
    m_moduleHandlers->requestGameLoadStartTime();

    // The chosen bet replaces the one loaded from the backup and is saved at once, so it also
    // holds for later runs that do not name a bet.
    if (m_options.betIndex) {
        m_playerProgress->setPlayerCurrentBetIndex(*m_options.betIndex);
        m_playerProgress->backupUser();
    }
    // Without autoplay the same driver only reports the player's spins.
    m_autoplay = std::make_unique<AutoplayDriver>(*m_director, *m_playerProgress, *m_gameModes,
                                                  m_options.autoplay, m_out);
    // The autoplay driver must exist by now: the session takes a reference to it, and
    // createIngameScene() attaches it to a new level only when it is there.
    if (startsOnMenu()) {
        if (m_options.session) {
            SessionDriver::Hooks hooks;
            hooks.menuShown = [this] {
                return dynamic_cast<MainMenuScene*>(m_director->getRunningScene()) != nullptr;
            };
            hooks.levelShown = [this] {
                return dynamic_cast<GameScene*>(m_director->getRunningScene()) != nullptr;
            };
            hooks.popupShown = [this] { return isPopupOnScreen(); };
            hooks.openFirstLevel = [this] { return tapFirstPlayableLevel(); };
            hooks.screenshot = [this](const std::string& name) { saveScreenshot(name); };
            m_session =
                std::make_unique<SessionDriver>(*m_director, *m_autoplay, std::move(hooks), m_out);
        }
        return showMainMenu(error);
    }
    // Two separate reasons are told apart here: a level whose configuration could not be used, and
    // a level that has one but cannot be selected.
    if (!m_levels->hasLevelData(m_options.levelIndex)) {
        error = "level \"" + m_options.level + "\" has no usable levels/" + m_options.level +
                "/LevelConfig.json";
        return false;
    }
    // Selection comes before building, since createIngameScene() takes no index and asks the
    // player progress for the current level.
    if (!m_bundles->selectLevel(m_options.levelIndex)) {
        error = "level \"" + m_options.level + "\" cannot be played by this build";
        return false;
    }
    return createIngameScene(error);
}

void SlotsApplication::addObservers() {
    engine::EventDispatcher& events = m_director->getEventDispatcher();
    ModuleHandlers::Hooks hooks;
    hooks.isMainMenuShowing = [this] {
        // The menu object stays held while a level is played, so its existence proves nothing; it
        // must also be the running scene.
        return m_menu && m_director->getRunningScene() == m_menu.get();
    };
    // The handlers are made before the lifecycle, so a question asked in between finds none and is
    // answered as a fresh launch.
    hooks.isFreshLaunch = [this] { return !m_lifecycle || m_lifecycle->isFreshLaunch(); };
    hooks.endGame = [this] { m_director->end(); };
    m_moduleHandlers = std::make_unique<ModuleHandlers>(events, *m_popups, *m_playerProgress,
                                                        *m_leaderboard, std::move(hooks), m_err);
    // Choosing a level on the menu arrives here. If the level cannot be built the game ends with
    // the reason printed, instead of staying on a scene that has already asked to be replaced.
    events.addCustomEventListener(
        events::OPEN_INGAME_SCENE,
        [this](engine::EventCustom&) {
            std::string error;
            if (!createIngameScene(error)) {
                m_err << "slots: " << error << "\n";
                m_director->end();
            }
        },
        kListenerPriority);
    // A level opened from the command line has no menu to go back to: leaving it leaves the game.
    events.addCustomEventListener(
        events::OPEN_MAIN_MENU_SCENE,
        [this](engine::EventCustom&) {
            // Said for window scripts: the level ignores the back key while a spin is shown.
            m_err << "slots: leaving the level for the main menu" << std::endl;
            m_moduleHandlers->beforeMainMenuScene();
            std::string error;
            // When the game did not start on the menu, the first test already decides: no menu is
            // built, error stays empty and the game ends without a message. A menu that fails to
            // build ends the game too, but with its reason printed.
            if (!startsOnMenu() || !showMainMenu(error)) {
                if (!error.empty()) {
                    m_err << "slots: " << error << "\n";
                }
                m_director->end();
            }
        },
        kListenerPriority);
    // The HUD's menu button: the in-level menu (sound settings, the pay table, back to the menu).
    events.addCustomEventListener(
        events::OPEN_GAME_MENU_POPUP,
        [this](engine::EventCustom&) {
            // m_scene is empty until a level is shown and again after the menu has replaced it, so
            // the request is ignored outside a level.
            if (!m_scene) {
                return;
            }
            if (auto popup = GameMenuPopup::create(*m_bundles, *m_playerProgress)) {
                SoundsHandler::getInstance().playSfx(SoundsHandler::POPUP_SFX, false);
                ViewManager::showPopup(popup);
            } else {
                m_err << "slots: the in-level menu could not be built (GameMenuPopup.csb)\n";
            }
        },
        kListenerPriority);
}

// Builds the level that the player progress names as current, from its grid layout up to the
// finished scene. Until the scene has been created a failure returns false with m_scene unchanged
// and nothing shown, though the game modes may already point at the new level.
bool SlotsApplication::createIngameScene(std::string& error) {
    const int level = m_playerProgress->getCurrentLevel();
    engine::RefPtr<engine::Node> gridLayout = m_bundles->getGridLayer();
    if (!gridLayout) {
        error = "levels/level" + std::to_string(level) + "/GridLayer.csb could not be loaded";
        return false;
    }
    const LevelAssetsData& assets = m_levelAssets->getLevelAssetsData(level);
    const LevelData& levelData = m_levels->getLevelData(level);
    // Must come before the grid structure is made, which dereferences the row counts and tiles of
    // the current mode. The address points into the level manager, which the destructor releases
    // after the game modes.
    m_gameModes->setLevelData(&levelData);

    const engine::Size visible = m_director->getVisibleSize();
    // Anchored and placed at the middle, so the layout stays centred for each visible size: 1024
    // by 768 puts it at 512, 384.
    gridLayout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    gridLayout->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    engine::Node* slotGrid = gridLayout->getDescendantByName("slotgrid");
    if (slotGrid == nullptr) {
        error = "levels/level" + std::to_string(level) + "/GridLayer.csb has no \"slotgrid\"";
        return false;
    }
    // One structure is shared by the reel factory, the item factory, the grid and the win lines,
    // so they all work from the same rows and tiles.
    auto structure = std::make_shared<SlotGridStructure>(
        slotGrid, *m_gameModes->getCurrentRowCountPerReel(), *m_gameModes->getCurrentTiles());
    SpinLineFactory spinLineFactory(structure, *m_spinner, *m_soundEngine, assets);
    auto hud = HudLayer::create(*m_playerProgress, *m_soundEngine, *m_settings);
    auto spinItemFactory =
        std::make_shared<SpinItemFactory>(assets, structure, m_spinner->getTileGenerator());
    // Seeded before the reels are generated, so that their first tiles repeat as well. This
    // happens for each level scene, so entering a level again restarts the same filler sequence.
    if (m_options.seed) {
        spinItemFactory->getPresentationTileGenerator().seed(*m_options.seed ^
                                                             kPresentationSeedSalt);
    }
    const std::vector<engine::RefPtr<SpinLine>> reels =
        spinLineFactory.generateSpinlines(spinItemFactory);
    // Plain pointers in reel order for the grid. The reels vector holds the references that keep
    // them alive until the grid has been created.
    std::vector<SpinLine*> spinLines;
    for (const auto& reel : reels) {
        spinLines.push_back(reel.get());
    }
    auto grid = GridLayer::create(structure, spinLines, *m_gridAnimations, *m_spinner,
                                  *m_soundEngine, assets, spinItemFactory);
    auto winlines = WinlineLayer::create(*m_gameModes, structure);
    auto scene = GameScene::create(hud.get(), grid.get(), winlines.get(), *m_playerProgress,
                                   *m_bonusGames, *m_bundles, *m_spinner, *m_outcomeStorage,
                                   *m_soundEngine, *m_gameModes, *m_levelAssets);
    if (!scene) {
        error = "the in-level scene of level " + std::to_string(level) + " could not be built";
        return false;
    }
    // The win lines go under the slot grid node, so they share its coordinates and follow it when
    // the layout is moved or scaled.
    slotGrid->addChild(winlines);
    scene->addChild(gridLayout);
    // Loading ahead is optional: a skeleton that fails is reported with its problem and the level
    // still opens.
    for (const std::string& name : assets.preloadSpineFiles) {
        std::string problem;
        if (!engine::SkeletonDataCache::getInstance().load(name + ".json", name + ".atlas", 1.0f,
                                                           &problem)) {
            m_err << "slots: skeleton " << name << " not preloaded: " << problem << "\n";
        }
    }
    m_scene = scene;
    // The driver moves to the new scene each time a level is opened. Popups are then cleared
    // before the switch, so none queued for the old scene carries over.
    if (m_autoplay) {
        m_autoplay->attach(*scene);
    }
    clearPopupsBeforeSceneSwitch();
    ViewManager::showScene(scene);
    // The button's middle is taken in its own space, such as 100, 50 for a size of 200 by 100,
    // then converted to world space and on to window coordinates. A HUD without a spin button only
    // loses this line; the level still counts as opened.
    if (engine::Node* spinButton = hud->getSpinButton()) {
        // Where a click spins, for scripts that drive the window.
        const engine::Size size = spinButton->getContentSize();
        const engine::Vec2 at = designToFramePoint(
            *m_director,
            spinButton->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
        m_err << "slots: " << m_options.level << " ready, credits "
              << m_playerProgress->getCurrentCredits() << ", spin button at "
              << static_cast<int>(at.x) << "," << static_cast<int>(at.y) << "\n";
    }
    return true;
}

// Needs a start() that succeeded, because the view and the director are used unchecked. The return
// value is the exit status: 0 for a normal end and 1 for a failed visit or an autoplay that
// stopped for an unexpected reason.
int SlotsApplication::run(const std::function<bool()>& shouldQuit) {
    GameLoopSettings settings;
    settings.fixedStep = m_options.headless;
    // Headless runs draw only the frames that are saved; the scene is the same either way.
    settings.renderEveryFrame = !m_options.headless;
    settings.screenshotsDir = m_options.screenshotsDir;
    settings.screenshotEvery = m_options.screenshotEvery;
    settings.maxFrames = m_options.maxFrames;
    runGameLoop(
        *m_view, *m_director, settings,
        [this, &shouldQuit](std::uint64_t) {
            // Asked first, so a quit request ends the loop before anything else acts in that
            // frame.
            if (shouldQuit && shouldQuit()) {
                return false;
            }
            reportPopupChange();
            // A session runs the autoplay driver itself during its playing step, so only one of
            // the two is called here. Calling both would give the driver two turns in one frame.
            if (m_session) {
                return m_session->afterFrame();
            }
            return m_autoplay ? m_autoplay->afterFrame() : true;
        },
        m_err);
    saveState();
    int status = 0;
    if (m_session) {
        // Only a recorded failure counts: a visit ended early by shouldQuit has none and also
        // gives 0.
        return m_session->getFailure().empty() ? 0 : 1;
    }
    if (m_options.autoplay != 0) {
        m_autoplay->finish();
        const std::string& reason = m_autoplay->getStopReason();
        // Running out of credits is an ordinary end of an autoplay. The test compares the exact
        // text, so the wording here must stay the same as the driver's stop reason.
        if (!reason.empty() && reason != "not enough credits for the bet") {
            status = 1;
        }
    }
    return status;
}

// A session wins over the other options. Otherwise a named level or an autoplay count goes
// straight to a level: no level with autoplay 0 gives the menu, no level with autoplay 20 does
// not.
bool SlotsApplication::startsOnMenu() const {
    // A headless autoplay without a level keeps playing level0 directly, as it always did.
    return m_options.session || (!m_options.levelGiven && m_options.autoplay == 0);
}

// Used at launch and on each return from a level. The new menu is built before anything is
// replaced, so a failure leaves the current scene and m_menu as they were.
bool SlotsApplication::showMainMenu(std::string& error) {
    engine::RefPtr<MainMenuScene> menu = MainMenuScene::create(*m_playerProgress, *m_bundles);
    if (!menu) {
        error = "the main menu could not be built (MainMenuLayer.csb)";
        return false;
    }
    m_menu = menu;
    clearPopupsBeforeSceneSwitch();
    ViewManager::showScene(menu);
    // The in-level scene goes once the menu has replaced it (it may be the one posting).
    m_scene.reset();
    m_err << "slots: main menu ready, credits " << m_playerProgress->getCurrentCredits();
    // Where a click opens a level, for scripts that drive the window.
    if (LevelButton* button = firstPlayableLevelButton(*menu)) {
        const engine::Size size = button->getContentSize();
        const engine::Vec2 at = designToFramePoint(
            *m_director,
            button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        m_err << ", first level at " << static_cast<int>(at.x) << "," << static_cast<int>(at.y);
    }
    m_err << "\n";
    return true;
}

bool SlotsApplication::isPopupOnScreen() const {
    // A popup that finished may still be leaving the screen.
    const engine::Node* layer = ViewManager::getPopupLayer();
    return (m_popups && m_popups->isShowing()) || (layer && !layer->getChildren().empty());
}

void SlotsApplication::reportPopupChange() {
    // For scripts that drive the window: the launch's popups cover the menu until closed.
    const bool shown = isPopupOnScreen();
    // Writes only when the state differs from that of the last frame, so a popup that stays open
    // for 300 frames gives one line and its closing another.
    if (shown != m_popupOnScreen) {
        m_popupOnScreen = shown;
        m_err << (shown ? "slots: popup on screen\n" : "slots: no popup on screen\n");
    }
}

MainMenuScene* SlotsApplication::getMainMenu() const {
    return m_menu.get();
}

LevelButton* SlotsApplication::firstPlayableLevelButton(MainMenuScene& menu) {
    MainMenuLayer* layer = menu.getMainMenuLayer();
    if (!layer) {
        return nullptr;
    }
    // Takes the first button in the layer's own order that is there, unlocked and visible. The
    // result is borrowed from the menu and null when no button qualifies.
    for (LevelButton* button : layer->getLevelButtons()) {
        if (button && !button->isLocked() && button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}

bool SlotsApplication::tapFirstPlayableLevel() {
    if (!m_menu) {
        return false;
    }
    if (LevelButton* button = firstPlayableLevelButton(*m_menu)) {
        const engine::Size size = button->getContentSize();
        const engine::Vec2 at = designToFramePoint(
            *m_director,
            button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        // Sends a real press and release at one point through the director, so the tap takes the
        // same way as a player's. True means that the touch was sent; whether the level opened is
        // for the caller to watch.
        m_director->handleTouchBegan(0, at);
        m_director->handleTouchEnded(0, at);
        return true;
    }
    return false;
}

void SlotsApplication::saveScreenshot(const std::string& name) {
    // Without a folder for pictures the session still runs and simply takes none.
    if (m_options.screenshotsDir.empty()) {
        return;
    }
    std::error_code ignored;
    // An error in creating the folder is not looked at here, because saving the picture below then
    // fails and reports its own reason.
    std::filesystem::create_directories(m_options.screenshotsDir, ignored);
    const std::string path = (std::filesystem::path(m_options.screenshotsDir) / name).string();
    // Headless runs do not draw each frame, so the current one is drawn now; otherwise the picture
    // could show an older state than the step it belongs to.
    m_view->renderFrame(*m_director);
    std::string error;
    if (m_view->saveScreenshot(path, &error)) {
        m_out << "session: picture " << path << std::endl;
    } else {
        m_err << "slots: " << error << "\n";
    }
}
