// The level catalogue read from the local Parse server of the ctest fixture.
#include <algorithm>
#include <optional>

#include "game/modulecommon/ParseHandler.h"
#include "tests/levels/LevelTestSupport.h"
#include "tests/support/parse/ParseServerEnvironment.h"

namespace level_tests {
namespace {

// Each test talks to a real server through ParseHandler's static interface, so SetUp hands it
// client, root and keys anew. Without server settings the assertion ends SetUp early, and the test
// body is then not run.
class LevelCatalogueParseTest : public LevelFixture {
protected:
    void SetUp() override {
        std::string error;
        auto settings =
            test_support::loadParseServerSettings(test_support::parseServerEnvFile(), &error);
        ASSERT_TRUE(settings) << error;
        LevelFixture::SetUp();
        ParseHandler::setHttpClient(&m_client);
        ParseHandler::setRestRoot(settings->restRoot);
        ParseHandler::initialize(settings->appId, settings->restApiKey);
        // The server also hands out the level files its catalogue names.
        m_levelsUrl = settings->restRoot.substr(0, settings->restRoot.size() - 2) + "levels/";
    }
    void TearDown() override {
        // The handler holds the address of m_client, a member of this fixture, so it is torn down
        // while the client still exists.
        ParseHandler::destroyInstance();
        LevelFixture::TearDown();
    }

    // Must stay above m_client, whose initializer uses it: members are built in the order of
    // declaration.
    engine::MainThreadQueue m_queue;
    engine::HttpClient m_client{m_queue};
    // The REST root with its last two characters replaced by "levels/", so a root ending in "/1/"
    // gives an address ending in "/levels/".
    std::string m_levelsUrl;
};

TEST_F(LevelCatalogueParseTest, BackendAnswerIsStoredAndBuildsTheMenuAtTheNextRefresh) {
    LevelConfigHandler::initializeLevelConfigKeys("HD");
    LevelConfigHandler::getLevelConfigFromParse();
    const std::string stored = (m_root / "writable/ModuleLevelConfig/LevelsConfig.plist").string();
    // No request in flight means only that the request is over, not that it succeeded. The check
    // for the stored file tells the two apart.
    ASSERT_TRUE(test_support::drainUntil(m_queue, [&] {
        return ParseHandler::getRequestsInFlight() == 0;
    })) << "the Levels class did not arrive";
    ASSERT_TRUE(fs::exists(stored))
        << "no stored catalogue; log: " << (m_logLines.empty() ? "" : m_logLines.back());
    EXPECT_EQ(LevelConfigHandler::getTotalLevelCount(), 0) << "takes effect at the next refresh";

    LevelConfigHandler::refreshLevelConfig();
    // Level 6 needs a newer engine; level 7 opens three days after installation.
    EXPECT_EQ(LevelConfigHandler::getActiveLevelIds(), (std::vector<int>{0, 2, 1, 3, 5}));
    // A level ruled out by the engine version gets no model at all, while one that is merely not
    // open yet has a model and is only missing from the active ids.
    EXPECT_EQ(LevelConfigHandler::getModel(6), nullptr);
    ASSERT_NE(LevelConfigHandler::getModel(7), nullptr);
    ASSERT_EQ(m_notifications.size(), 1u);
    EXPECT_EQ(m_notifications[0].text, "The Pharaoh's Vault opens today!");
    // One minute short of three full days: 259200 - 60 = 259140 seconds.
    EXPECT_EQ(m_notifications[0].delay, 3 * 86400 - 60);

    // This device's entry for level 3 wins over the one for all platforms, in either order.
    const auto level3 = LevelConfigHandler::getModel(3);
    ASSERT_NE(level3, nullptr);
    EXPECT_EQ(level3->getValidPlatform(), "Android");
    EXPECT_EQ(level3->getBundleVersion(), 2);
    EXPECT_EQ(level3->getLevelBundleUrl(), "");
    EXPECT_EQ(level3->getLevelConfigUrl(), m_levelsUrl + "Level3_common.zip");
    EXPECT_EQ(level3->levelSfxUrl, "");
    EXPECT_EQ(level3->getLevelButtonUrl(), m_levelsUrl + "Level3_button.png");
    EXPECT_FALSE(level3->getUpdatedAt().empty());
    EXPECT_EQ(LevelConfigHandler::getUnlockGemsRequired(1), 10);
    EXPECT_TRUE(LevelConfigHandler::isComingSoonEnabled(5));
    EXPECT_TRUE(LevelConfigHandler::isLevelLocal(0));
    // Level 3 needs a download even though its bundle address is empty; the addresses it does have
    // are those of its config and its button.
    EXPECT_TRUE(LevelConfigHandler::isLevelBundleDownloadNeeded(3));
}

TEST_F(LevelCatalogueParseTest, ALevelOfTheBackendCatalogueDownloadsFromTheAddressesItNames) {
    LevelConfigHandler::initializeLevelConfigKeys("HD");
    // LevelConfigHandler takes a client of its own, apart from the one SetUp gives to
    // ParseHandler.
    LevelConfigHandler::setHttpClient(&m_client);
    LevelConfigHandler::getLevelConfigFromParse();
    ASSERT_TRUE(
        test_support::drainUntil(m_queue, [] { return ParseHandler::getRequestsInFlight() == 0; }));
    LevelConfigHandler::refreshLevelConfig();
    // The refresh alone sets off this download; no level has been opened yet.
    ASSERT_TRUE(test_support::drainUntil(m_queue, [&] {
        return std::any_of(m_events.begin(), m_events.end(), [](const PostedEvent& e) {
            return e.name == events::LEVEL_BUTTON_DOWNLOAD_EVENT && e.level == 3 && e.success;
        });
    })) << "the button picture of level 3 never arrived";
    EXPECT_TRUE(fs::exists(LevelConfigHandler::getLevelButtonGraphicsPath(3)));

    // Stays empty until the callback runs, so a failed opening ends the wait with false instead of
    // looking like one that never finished.
    std::optional<bool> ready;
    LevelConfigHandler::openAndStartLevel(3, 8, nullptr, nullptr,
                                          [&](int, bool success, bool downloaded) {
                                              EXPECT_TRUE(downloaded);
                                              ready = success;
                                          });
    ASSERT_TRUE(test_support::drainUntil(m_queue, [&] { return ready.has_value(); }));
    EXPECT_TRUE(*ready);
    EXPECT_EQ(readText(levelFolder(3) / "LevelConfig.json"),
              readText(fs::path(SLOTS_SOURCE_DIR) / "content/levels/level3/LevelConfig.json"));
    // The version kept on the device is the one the catalogue gives for level 3; -1 would mean
    // that none was stored.
    EXPECT_EQ(m_store->getIntegerForKey("LEVEL_BUNDLE_VERSION_3", -1), 2);
}

TEST_F(LevelCatalogueParseTest, ARefusedRequestKeepsTheStoredCatalogue) {
    const std::string stored = (m_root / "writable/ModuleLevelConfig/LevelsConfig.plist").string();
    // Level 4 is not among the active levels of the server's catalogue, so finding it alone after
    // the refresh proves that the stored file was used.
    writeText(stored,
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>results</key><array>"
              "<dict><key>level</key><integer>4</integer><key>isResourceLocal</key><true/>"
              "<key>platform</key><string>all</string></dict></array></dict></plist>");
    const std::string before = readText(stored);
    // Replaces the valid keys from SetUp, and so has to come before the catalogue is requested.
    ParseHandler::initialize("wrong-app", "wrong-key");
    LevelConfigHandler::initializeLevelConfigKeys("HD");
    LevelConfigHandler::getLevelConfigFromParse();
    ASSERT_TRUE(
        test_support::drainUntil(m_queue, [] { return ParseHandler::getRequestsInFlight() == 0; }));
    EXPECT_EQ(readText(stored), before);
    LevelConfigHandler::refreshLevelConfig();
    EXPECT_EQ(LevelConfigHandler::getActiveLevelIds(), std::vector<int>{4});
}

}  // namespace
}  // namespace level_tests
