/*
 * Puts a working main menu on a harness screen and lets a test drive it by touch. SetUp joins the
 * store, catalogue, progress, assets and bundles; a test then fills the catalogue with
 * loadCatalogue, reads the definitions with loadLevelDefinitions and calls showMenu, after which
 * buttonOf, bringIntoView and tapOn act on the shown scene. The outcome is read from two records:
 * listed events land in m_posted and successful selections in m_selected. The catalogue handler,
 * common module and log sink are process-wide, so SetUp installs them for one test and TearDown
 * takes them away.
 */
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/files/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/value/ValueJson.h"
#include "game/app/MainMenuLayer.h"
#include "game/app/MainMenuScene.h"
#include "game/bonus/BonusGamesManager.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/economy/UserDefaultsDataStorageManager.h"
#include "game/events/CustomEvents.h"
#include "game/levels/BundleManager.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/levels/LevelButton.h"
#include "game/levels/LevelConfigHandler.h"
#include "game/modulecommon/CommonModule.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/reels/WinAnimationsManager.h"
#include "game/slot/LevelManager.h"
#include "tests/screens/ScreenHarness.h"
#include "tests/support/TestFiles.h"

namespace screens {

namespace fs = std::filesystem;

using test_files::readText;
using test_files::writeText;

// The main menu on a phone screen over real parts: the level catalogue with this test's
// store, writable folder and event bus, the player's progress from the packaged settings,
// the packaged levels' definitions loaded as at start-up, and the level bundles' pictures.
class MenuFixture : public ::testing::Test {
protected:
    // The catalogue's clock stands still 60 after this value, so time-dependent catalogue rules
    // give the same answer whatever day the test runs.
    static constexpr std::int64_t INSTALL_TIME = 1766000000;
    // The pictures of a 1280x720 screen; the catalogue's address keys of the "HD" device
    // type, the one the local backend's catalogue lists.
    static constexpr const char* RESOLUTION = "HDR";
    static constexpr const char* DEVICE_TYPE = "HD";

    void SetUp() override {
        m_root = test_files::folderForTest("menu");
        // A run that was cut short leaves its folder behind, and the store file in it would carry
        // old progress into this test.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "writable");
        // The screen comes before the other parts because its director owns the event dispatcher
        // that the catalogue, progress and bundles are given below.
        m_screen = std::make_unique<ScreenHarness>(RESOLUTION);
        auto& files = engine::FileUtils::getInstance();
        files.setWritablePath((m_root / "writable").string() + "/");
        m_store = std::make_unique<engine::KeyValueStore>(
            (m_root / "writable/UserDefault.json").string());
        CommonModule::initialize("1.5.0", *m_store, INSTALL_TIME);
        // The sink captures this fixture, so the previous one is kept for TearDown to put back
        // before the fixture dies.
        m_previousSink = modulecommon::setModuleLogSink(
            [this](const std::string& line) { m_logLines.push_back(line); });

        // An instance left over from an earlier test is dropped first, so that the handler starts
        // from the store, dispatcher and clock set here.
        LevelConfigHandler::destroyInstance();
        LevelConfigHandler::setKeyValueStore(m_store.get());
        LevelConfigHandler::setEventDispatcher(&m_screen->director().getEventDispatcher());
        LevelConfigHandler::setClock([] { return INSTALL_TIME + 60; });
        LevelConfigHandler::setNotificationScheduler(
            [](const std::string&, const std::string&, std::int64_t, bool) {});
        LevelConfigHandler::initializeLevelConfigKeys(DEVICE_TYPE);

        m_settings = std::make_unique<GameSettingsManager>(std::string(SLOTS_SOURCE_DIR) +
                                                           "/content/data/GameSettings.json");
        m_progress = std::make_unique<PlayerProgressManager>(
            *m_settings, std::make_shared<UserDefaultsDataStorageManager>(*m_store), true,
            &m_screen->director().getEventDispatcher());
        m_assets = std::make_unique<LevelAssetsManager>(m_levels, m_winAnimations);
        m_bundles = std::make_unique<BundleManager>(RESOLUTION, m_levels, *m_assets, *m_progress,
                                                    m_bonusGames,
                                                    m_screen->director().getEventDispatcher());

        for (const auto& name : {events::OPEN_INGAME_SCENE, events::BACKBUTTON_PRESSED_EVENT,
                                 events::OPEN_SETTINGS_POPUP, events::OPEN_LEADERBOARD_POPUP,
                                 events::OPEN_PURCHASE_SHOP, events::OPEN_DOWNLOAD_FAILURE_POPUP,
                                 events::MAINMENU_LOADED_EVENT, events::START_HOME_WHEEL_SPIN}) {
            // Each listed event is noted with its payload as an integer, in the order of posting.
            // An event that is not in the list leaves no trace in m_posted.
            m_screen->director().getEventDispatcher().addCustomEventListener(
                name,
                [this](engine::EventCustom& event) {
                    m_posted.push_back(
                        {event.getEventName(),
                         static_cast<long>(engine::payloadToValue(event.getUserData()))});
                },
                5);
        }
    }

    // Users go before what they use: the menu before the bundles its sources call, and the bundles
    // before the screen whose dispatcher they hold. The store outlives the catalogue handler,
    // common module and progress, which were all set up on it, and the folder goes last because
    // the store's file lies there.
    void TearDown() override {
        m_menu.reset();
        m_bundles.reset();
        m_screen.reset();
        LevelConfigHandler::destroyInstance();
        CommonModule::destroyInstance();
        modulecommon::setModuleLogSink(m_previousSink);
        m_progress.reset();
        m_store.reset();
        fs::remove_all(m_root);
    }

    // The catalogue as the backend answer's JSON.
    void loadCatalogue(const std::string& json) {
        std::string error;
        const auto value = engine::valueFromJson(json, &error);
        // A fatal assertion leaves only this helper, so after bad JSON the calling test runs on
        // with the catalogue not loaded.
        ASSERT_TRUE(value) << error;
        LevelConfigHandler::parseLevelConfig(value->asValueMap());
    }

    // The level folder as the bundles know it: packaged or downloaded.
    std::string levelFolder(int level) const { return m_bundles->getLevelPathByIndex(level); }

    // Loads every catalogued level's definition and assets as the start-up does; broken files
    // are reported by the bundles, naming the file.
    void loadLevelDefinitions() { m_bundles->configureLevels(); }

    // The game's sources over the bundles, with the selections recorded.
    MainMenuSources sources() {
        MainMenuSources sources = MainMenuSources::fromBundleManager(*m_bundles);
        // Wraps the selection so that a refused level is not recorded, while the menu still gets
        // the bundles' own answer.
        sources.selectLevel = [this](int level) {
            const bool selected = m_bundles->selectLevel(level);
            if (selected) {
                m_selected.push_back(level);
            }
            return selected;
        };
        return sources;
    }

    // Two frames pass before the layer is returned, so a caller meets a menu that has already been
    // stepped. The reference is good while m_menu holds this scene; another call replaces it.
    MainMenuLayer& showMenu() {
        m_menu = MainMenuScene::create(*m_progress, sources());
        EXPECT_TRUE(m_menu);
        m_screen->director().replaceScene(m_menu);
        m_screen->steps(2);
        return *m_menu->getMainMenuLayer();
    }

    // Needs showMenu first. Gives null when no button stands for the level, so check the result
    // before passing the node on.
    LevelButton* buttonOf(int level) {
        for (LevelButton* button : m_menu->getMainMenuLayer()->getLevelButtons()) {
            if (button->getLevelIndex() == level) {
                return button;
            }
        }
        return nullptr;
    }
    // Where a button's middle is on the screen now.
    engine::Vec2 centreOf(engine::Node& node) {
        const engine::Size size = node.getContentSize();
        return node.convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    // Drags the row a finger's stroke at a time until the node is well on screen.
    void bringIntoView(engine::Node& node) {
        for (int stroke = 0; stroke < 12; ++stroke) {
            const float x = centreOf(node).x;
            // The window is centred on the 2048-wide design: 300 and 1748 both lie 724 from the
            // middle at 1024.
            if (x > 300.0f && x < 1748.0f) {
                return;
            }
            // A node outside the window is at least 724 from the middle, so the clamp sets the
            // stroke to 700. For x = 2500 the wish is -1476, cut to -700, and the finger goes from
            // 1374 to 674, pulling the row left.
            const float by = std::clamp(1024.0f - x, -700.0f, 700.0f);
            m_screen->drag(1024.0f - by / 2, 520.0f, 1024.0f + by / 2, 520.0f, 12);
            m_screen->seconds(1.5f);  // until the row comes to rest
        }
        ADD_FAILURE() << "the row did not bring the node into view";
    }
    // Taps wherever the middle is now, even off the screen, so call bringIntoView first for a node
    // further along the row.
    void tapOn(engine::Node& node) {
        const engine::Vec2 at = centreOf(node);
        m_screen->tap(at.x, at.y);
    }
    int postedCount(const std::string& name) const {
        int count = 0;
        for (const auto& [posted, value] : m_posted) {
            count += posted == name ? 1 : 0;
        }
        return count;
    }
    // Adds the XP limit of the current star until the goal is reached: going from 1 to 3 asks for
    // the limits of stars 1 and 2 if each lifts one star. Does nothing when the goal is already
    // met.
    void raiseStarsTo(int stars) {
        while (m_progress->getCurrentStars() < stars) {
            m_progress->addXp(m_settings->getXpLimitForStar(m_progress->getCurrentStars()));
        }
    }

    fs::path m_root;
    std::unique_ptr<ScreenHarness> m_screen;
    std::unique_ptr<engine::KeyValueStore> m_store;
    std::unique_ptr<GameSettingsManager> m_settings;
    std::unique_ptr<PlayerProgressManager> m_progress;
    LevelManager m_levels;
    WinAnimationsManager m_winAnimations;
    // Built over m_levels and m_winAnimations, so it is declared after them: members are destroyed
    // in reverse order.
    std::unique_ptr<LevelAssetsManager> m_assets;
    BonusGamesManager m_bonusGames;
    std::unique_ptr<BundleManager> m_bundles;
    engine::RefPtr<MainMenuScene> m_menu;
    std::vector<std::pair<std::string, long>> m_posted;
    std::vector<int> m_selected;
    std::vector<std::string> m_logLines;
    modulecommon::ModuleLogSink m_previousSink;
};

}  // namespace screens
