// Level buttons of levels the backend's catalogue lists for download, against the local
// Parse server of the ctest fixture (which also hands out the level files).
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/Button.h"
#include "game/modulecommon/ParseHandler.h"
#include "tests/screens/MenuFixture.h"
#include "tests/support/parse/ParseServerEnvironment.h"

namespace {

using screens::fs::path;

// Runs the menu's level buttons against a local Parse server. SetUp gives ParseHandler and
// LevelConfigHandler one shared HTTP client, whose answers come back through the director's main
// thread queue. A test may swap the Levels rows first, then fetches the catalogue, loads the level
// definitions and shows the menu, in that order. It must listen for downloads before it starts
// one, because waiting means draining the queue until a new entry appears in m_downloadResults.
// TearDown puts changed rows back, as the server outlives a single test.
class LevelButtonDownloadParseTest : public screens::MenuFixture {
protected:
    void SetUp() override {
        std::string error;
        auto settings =
            test_support::loadParseServerSettings(test_support::parseServerEnvFile(), &error);
        ASSERT_TRUE(settings) << error;
        m_server = *settings;
        // The base fixture comes before the HTTP client because the client is built on the queue
        // of the screen's director.
        MenuFixture::SetUp();
        m_http = std::make_unique<engine::HttpClient>(m_screen->director().getMainThreadQueue());
        ParseHandler::setHttpClient(m_http.get());
        ParseHandler::setRestRoot(m_server.restRoot);
        ParseHandler::initialize(m_server.appId, m_server.restApiKey);
        LevelConfigHandler::setHttpClient(m_http.get());
        // The last two characters of the root make way for "levels": a root ending in "/1/" gives
        // a URL ending in "/levels".
        m_levelsUrl = m_server.restRoot.substr(0, m_server.restRoot.size() - 2) + "levels";
        engine::FileUtils::getInstance().addSearchPath(m_packagedCatalogue);
    }
    void TearDown() override {
        if (m_rowsChanged) {
            replaceLevels(seeded());
        }
        engine::FileUtils::getInstance().removeSearchPath(m_packagedCatalogue);
        // The client goes before the screen: its worker delivers answers still in flight to
        // the director's queue, which must still be there (it hung on a destroyed queue).
        ParseHandler::destroyInstance();
        // The handler keeps a plain pointer in static state, so it is cleared before the client it
        // points to is destroyed.
        LevelConfigHandler::setHttpClient(nullptr);
        m_http.reset();
        MenuFixture::TearDown();
    }

    // Returns the seeded Levels rows with each placeholder replaced by this server's level URL. If
    // the rows cannot be read, the failure is recorded and the result is empty.
    std::vector<std::string> seeded() {
        std::string error;
        const auto rows = test_support::seededRows("Levels", &error);
        EXPECT_TRUE(rows) << error;
        std::vector<std::string> filled;
        for (std::string row : rows.value_or(std::vector<std::string>{})) {
            // The search starts again from the front after each replacement, so a row may hold the
            // placeholder several times; 14 is the placeholder's length. The loop ends because the
            // URL put in does not itself contain the placeholder.
            for (std::size_t at = row.find("{{LEVELS_URL}}"); at != std::string::npos;
                 at = row.find("{{LEVELS_URL}}")) {
                row.replace(at, 14, m_levelsUrl);
            }
            filled.push_back(row);
        }
        return filled;
    }
    void replaceLevels(const std::vector<std::string>& rows) {
        std::string error;
        ASSERT_TRUE(test_support::replaceClassRows(m_server, "Levels", rows, &error)) << error;
        m_rowsChanged = true;
    }
    // The catalogue as the game takes it: asked from the backend, stored, then read (without
    // the background picture downloads, so each test starts the downloads it looks at).
    void fetchCatalogue() {
        // The request is answered later through the queue, so the catalogue is read only once no
        // request is in flight; read sooner, it would still be the previous one.
        LevelConfigHandler::getLevelConfigFromParse();
        ASSERT_TRUE(test_support::drainUntil(m_screen->director().getMainThreadQueue(), [] {
            return ParseHandler::getRequestsInFlight() == 0;
        })) << "the Levels class did not arrive";
        LevelConfigHandler::loadLevelConfig();
    }
    // Waits for a result that arrives after this call and belongs to the given level. Results
    // already recorded do not count, and one for another level keeps the wait going, so call it
    // right after the step that starts the download.
    bool waitForDownloadOf(int level) {
        const std::size_t before = m_downloadResults.size();
        return test_support::drainUntil(m_screen->director().getMainThreadQueue(), [&] {
            return m_downloadResults.size() > before && m_downloadResults.back().first == level;
        });
    }
    void listenForDownloads() {
        m_screen->director().getEventDispatcher().addCustomEventListener(
            events::LEVEL_BUNDLE_DOWNLOAD_EVENT,
            [this](engine::EventCustom& event) {
                // The payload belongs to whoever dispatches the event, so the two values are
                // copied out instead of keeping the pointer.
                const auto& payload = *static_cast<engine::ValueMap*>(event.getUserData());
                m_downloadResults.push_back(
                    {payload.at("level").asInt(), payload.at("success").asBool()});
            },
            0);
    }
    // The exact tint a button wears while its download runs; the tests expect it after the tap
    // that starts one and expect it gone after success and failure alike.
    static bool isTinted(const LevelButton& button) {
        const engine::Color3B color = button.getColor();
        return color.r == 90 && color.g == 70 && color.b == 70;
    }

    test_support::ParseServerSettings m_server;
    std::unique_ptr<engine::HttpClient> m_http;
    std::string m_levelsUrl;
    std::string m_packagedCatalogue =
        std::string(SLOTS_SOURCE_DIR) + "/game/levels/resources/ModuleLevelConfigResources/Configs";
    bool m_rowsChanged = false;
    // Level and success of each finished download, in order of arrival.
    std::vector<std::pair<int, bool>> m_downloadResults;
};

TEST_F(LevelButtonDownloadParseTest, ADownloadableLevelDownloadsFromItsBadgeAndThenOpens) {
    fetchCatalogue();
    loadLevelDefinitions();
    listenForDownloads();
    raiseStarsTo(8);  // level 3 opens at 8 stars
    showMenu();
    LevelButton* button = buttonOf(3);
    ASSERT_NE(button, nullptr);
    // Taps land at screen positions, and the row is wider than the screen, so the button is
    // scrolled into view first.
    bringIntoView(*button);
    ASSERT_NE(button->getDownloadBadge(), nullptr);
    EXPECT_FALSE(button->isLocked());
    EXPECT_TRUE(button->isListeningForDownloads());
    ASSERT_NE(buttonOf(5), nullptr) << "coming soon";
    EXPECT_EQ(buttonOf(5)->getDownloadBadge(), nullptr);
    m_screen->screenshot("level_buttons_download_badge");
    {
        // The badge lies over the picture's PLAY pill (x 30% to 70%, y 7% to 27% of it), so
        // a machine still to fetch never shows PLAY beside DOWNLOAD.
        const engine::Size picture = button->getContentSize();
        const engine::Node* badge = button->getDownloadBadge();
        const engine::Rect box = badge->getBoundingBox();  // in the button's coordinates
        // For a picture of 480 x 320 the badge must reach from x 144 or less to 336 or more, and
        // from a y between 0 and 22.4 up to at least 86.4.
        EXPECT_LE(box.getMinX(), picture.width * 0.3f);
        EXPECT_GE(box.getMaxX(), picture.width * 0.7f);
        EXPECT_LE(box.getMinY(), picture.height * 0.07f);
        EXPECT_GE(box.getMaxY(), picture.height * 0.27f);
        EXPECT_GE(box.getMinY(), 0.0f) << "the badge hangs below the button";
    }

    tapOn(*button->getDownloadBadge());
    EXPECT_TRUE(isTinted(*button));
    EXPECT_FALSE(button->isTouchEnabled());
    // The badge is only hidden during the download, not removed, so that a failure can show it
    // again; success removes it.
    EXPECT_FALSE(button->getDownloadBadge()->isVisible());
    m_screen->screenshot("level_buttons_downloading");
    ASSERT_TRUE(waitForDownloadOf(3));
    EXPECT_TRUE(m_downloadResults.back().second);
    EXPECT_EQ(button->getDownloadBadge(), nullptr);
    EXPECT_FALSE(button->isListeningForDownloads());
    EXPECT_FALSE(isTinted(*button));
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_EQ(screens::readText(path(levelFolder(3)) / "LevelConfig.json"),
              screens::readText(path(SLOTS_SOURCE_DIR) / "content/levels/level3/LevelConfig.json"));
    EXPECT_EQ(postedCount(events::OPEN_INGAME_SCENE), 0) << "a download does not start the level";

    tapOn(*button);
    EXPECT_EQ(m_selected, std::vector<int>{3});
    EXPECT_EQ(postedCount(events::OPEN_INGAME_SCENE), 1);
}

TEST_F(LevelButtonDownloadParseTest, PressingTheLevelItselfDownloadsItAndWaitsForAnotherTap) {
    fetchCatalogue();
    loadLevelDefinitions();
    listenForDownloads();
    raiseStarsTo(8);
    showMenu();
    LevelButton* button = buttonOf(3);
    ASSERT_NE(button, nullptr);
    bringIntoView(*button);
    tapOn(*button);
    EXPECT_TRUE(isTinted(*button));
    tapOn(*button);  // touches are off while it downloads
    ASSERT_TRUE(waitForDownloadOf(3));
    // Exactly one successful result for level 3: the second tap neither queued another download
    // nor, as the next check shows, opened the level.
    EXPECT_EQ(std::count(m_downloadResults.begin(), m_downloadResults.end(),
                         std::pair<int, bool>{3, true}),
              1);
    EXPECT_TRUE(m_selected.empty());
    tapOn(*button);
    EXPECT_EQ(m_selected, std::vector<int>{3});
}

// A download that fails reports once, offers the retry popup and shows the badge again; the
// files of the version the player already had stay as they were.
TEST_F(LevelButtonDownloadParseTest, AFailedDownloadOffersARetryAndLeavesTheOldFilesAlone) {
    std::vector<std::string> rows = seeded();
    for (std::string& row : rows) {
        const std::size_t at = row.find("/Level3_common.zip");
        if (at != std::string::npos) {
            // 18 is the length of "/Level3_common.zip", so only the file name changes and the rest
            // of the row stays valid. The server has no file of the new name, which makes the
            // download fail.
            row.replace(at, 18, "/Level3_common_missing.zip");
        }
    }
    replaceLevels(rows);
    // Version 1 of level 3 is on the device; the catalogue offers version 2.
    const path old = path(engine::FileUtils::getInstance().getWritablePath()) /
                     "ModuleLevelConfig/Level3/LevelConfig.json";
    // The two extra line breaks leave the JSON valid but make the text differ from the packaged
    // source, so the later comparison can tell an untouched file from one written anew.
    const std::string version1 =
        screens::readText(path(SLOTS_SOURCE_DIR) / "content/levels/level3/LevelConfig.json") +
        "\n\n";
    screens::writeText(old, version1);
    screens::writeText(
        old.parent_path() / "LevelAssetsConfig.json",
        screens::readText(path(SLOTS_SOURCE_DIR) / "content/levels/level3/LevelAssetsConfig.json"));
    // The stored version 1 is behind the catalogue's 2, which is what makes a download needed
    // although the files are there.
    m_store->setIntegerForKey("LEVEL_BUNDLE_VERSION_3", 1);
    fetchCatalogue();
    ASSERT_TRUE(LevelConfigHandler::isLevelBundleDownloadNeeded(3));
    loadLevelDefinitions();
    listenForDownloads();
    raiseStarsTo(8);
    showMenu();
    LevelButton* button = buttonOf(3);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->getDownloadBadge(), nullptr);
    bringIntoView(*button);

    tapOn(*button->getDownloadBadge());
    EXPECT_TRUE(LevelConfigHandler::isBundleDownloadInProgress(3));
    // The log is put together only when the wait fails, since the assertion evaluates its message
    // only then.
    ASSERT_TRUE(waitForDownloadOf(3)) << [this] {
        std::string log;
        for (const auto& line : m_logLines)
            log += line + "\n";
        return log;
    }();
    EXPECT_FALSE(m_downloadResults.back().second);
    EXPECT_EQ(postedCount(events::OPEN_DOWNLOAD_FAILURE_POPUP), 1);
    EXPECT_EQ(m_posted.back(),
              (std::pair<std::string, long>{events::OPEN_DOWNLOAD_FAILURE_POPUP, 3}));
    ASSERT_NE(button->getDownloadBadge(), nullptr);
    EXPECT_TRUE(button->getDownloadBadge()->isVisible());
    EXPECT_TRUE(button->isListeningForDownloads());
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_FALSE(isTinted(*button));
    EXPECT_EQ(screens::readText(old), version1);
    // The default of -1 tells a deleted key from a kept one. The version must stay at 1 after a
    // failure, or the update would no longer count as needed.
    EXPECT_EQ(m_store->getIntegerForKey("LEVEL_BUNDLE_VERSION_3", -1), 1);
    m_screen->screenshot("level_buttons_download_failed");

    // Results and retries for other levels change nothing here.
    engine::EventDispatcher& bus = m_screen->director().getEventDispatcher();
    // The fixture's own listener hears this event too and records level 1 as a success. That does
    // not disturb the later wait, which counts from the results present when it starts.
    engine::ValueMap other{{"level", engine::Value(1)}, {"success", engine::Value(true)}};
    bus.dispatchCustomEvent(events::LEVEL_BUNDLE_DOWNLOAD_EVENT, &other);
    bus.dispatchCustomEvent(events::LEVEL_BUNDLE_RETRY_DOWNLOAD_EVENT, engine::payloadFromValue(2));
    EXPECT_NE(button->getDownloadBadge(), nullptr);
    EXPECT_FALSE(isTinted(*button));
    EXPECT_FALSE(LevelConfigHandler::isBundleDownloadInProgress(3));

    // The popup's retry starts the download again; it fails again, once more reported.
    bus.dispatchCustomEvent(events::LEVEL_BUNDLE_RETRY_DOWNLOAD_EVENT, engine::payloadFromValue(3));
    EXPECT_TRUE(isTinted(*button));
    EXPECT_TRUE(LevelConfigHandler::isBundleDownloadInProgress(3));
    ASSERT_TRUE(waitForDownloadOf(3));
    EXPECT_EQ(postedCount(events::OPEN_DOWNLOAD_FAILURE_POPUP), 2);
    EXPECT_EQ(screens::readText(old), version1);
}

// An answer whose rows name no level is not taken: the menu keeps the packaged machines.
TEST_F(LevelButtonDownloadParseTest, ABrokenCatalogueAnswerKeepsThePackagedCatalogue) {
    // The first row has neither level nor level_index; the second has a level_index, which alone
    // does not name a level. With no usable row, the whole answer is refused.
    replaceLevels({R"({"platform": "all", "UnlockStars": 1, "isResourceLocal": true})",
                   R"({"platform": "all", "level_index": 2, "bundle_version": 3})"});
    fetchCatalogue();
    const path stored = path(engine::FileUtils::getInstance().getWritablePath()) /
                        "ModuleLevelConfig/LevelsConfig.plist";
    EXPECT_FALSE(screens::fs::exists(stored)) << "the broken answer was stored";
    EXPECT_TRUE(std::any_of(m_logLines.begin(), m_logLines.end(), [](const std::string& line) {
        return line.find("no entry names a level") != std::string::npos;
    }));
    // These are the packaged levels; level 5, which the seeded catalogue adds as coming soon, is
    // not among them.
    EXPECT_EQ(LevelConfigHandler::getActiveLevelIds(), (std::vector<int>{0, 1, 2, 3}));
    loadLevelDefinitions();
    MainMenuLayer& menu = showMenu();
    EXPECT_EQ(menu.getLevelButtons().size(), 4u);
}

}  // namespace
