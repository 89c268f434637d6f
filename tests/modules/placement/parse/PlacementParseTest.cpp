// The placement classes read from the local Parse server of the ctest fixture: rows are made
// with the master key, the game reads them with its own keys, caches them and uses them from
// the next start.

#include <algorithm>

#include <filesystem>

#include "engine/network/HttpClient.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ParseHandler.h"
#include "tests/modules/placement/PlacementTestFixture.h"
#include "tests/support/parse/ParseServerEnvironment.h"

namespace {

// Adds a live ParseHandler and HttpClient to the placement fixture. Answers reach the game through
// the director's main-thread queue, so a test calls waitForAnswers() after starting the placements
// and before it looks at the cached files. Rows on the server outlive a test, which is why
// m_changedRows remembers that they have to be put back.
class PlacementParseTest : public PlacementTest {
protected:
    void SetUp() override {
        std::string error;
        // The settings come first: if they cannot be loaded, SetUp ends here with the reason,
        // before the client and the handlers are built.
        auto settings =
            test_support::loadParseServerSettings(test_support::parseServerEnvFile(), &error);
        ASSERT_TRUE(settings) << error;
        m_server = *settings;
        PlacementTest::SetUp();
        // The client works on the director's queue, so the base SetUp has to run before it.
        // ParseHandler then gets its client and REST root before initialize() hands it the keys.
        m_client = std::make_unique<engine::HttpClient>(m_director->getMainThreadQueue());
        ParseHandler::setHttpClient(m_client.get());
        ParseHandler::setRestRoot(m_server.restRoot);
        ParseHandler::initialize(m_server.appId, m_server.restApiKey);
    }

    void TearDown() override {
        if (m_changedRows) {
            // Other runs find the classes as seeded.
            restoreSeedRows("Placements");
            restoreSeedRows("PlacementOrder");
        }
        // ParseHandler was given the raw pointer of m_client, so it goes before the client does;
        // the client in turn goes before the base teardown because it was built on the director's
        // queue.
        PlacementHandler::destroyInstance();
        ParseHandler::destroyInstance();
        m_client.reset();
        PlacementTest::TearDown();
    }

    // The class holds exactly `rows` (JSON objects).
    void replaceRows(const std::string& className, const std::vector<std::string>& rows) {
        // Set before the request, so a replacement that fails halfway is still put right in
        // TearDown.
        m_changedRows = true;
        std::string error;
        ASSERT_TRUE(test_support::replaceClassRows(m_server, className, rows, &error)) << error;
    }

    void restoreSeedRows(const std::string& className) {
        std::string error;
        const auto rows = test_support::seededRows(className, &error);
        ASSERT_TRUE(rows) << error;
        replaceRows(className, *rows);
    }

    void waitForAnswers() {
        ASSERT_TRUE(test_support::drainUntil(m_director->getMainThreadQueue(), [] {
            return ParseHandler::getRequestsInFlight() == 0;
        })) << "no answer from the backend";
    }

    // Only the row members the game configures with (the server adds ids and dates).
    static engine::ValueVector configuredRows(const engine::ValueMap& configuration) {
        engine::ValueVector rows;
        for (const auto& row : configuration.at("results").asValueVector()) {
            // Works on a copy, so the configuration passed in keeps its server members. Erasing a
            // key the row lacks does nothing, and the rows stay in their order.
            engine::ValueMap kept = row.asValueMap();
            for (const char* added : {"objectId", "createdAt", "updatedAt"}) {
                kept.erase(added);
            }
            rows.emplace_back(kept);
        }
        return rows;
    }

    test_support::ParseServerSettings m_server;
    std::unique_ptr<engine::HttpClient> m_client;
    bool m_changedRows = false;
};

TEST_F(PlacementParseTest, SeededClassesAreTheGamesDefaults) {
    PlacementHandler::initializePlacement(false);
    waitForAnswers();
    auto& files = engine::FileUtils::getInstance();
    // Pairs the file this run cached in m_folder with the packaged file whose rows it has to
    // match.
    for (const auto& [cache, packaged] :
         {std::pair{PlacementHandler::PLACEMENTS_CACHE, PlacementHandler::PLACEMENTS_FILE},
          std::pair{PlacementHandler::ORDER_CACHE, PlacementHandler::ORDER_FILE}}) {
        std::string error;
        const auto cached = files.getValueMapFromFile((m_folder / cache).string(), &error);
        ASSERT_TRUE(cached) << error << "\n" << logText();
        const auto defaults = files.getValueMapFromFile(
            std::string(SLOTS_SOURCE_DIR) +
                "/game/modules/resources/ModulePlacementResources/Configs/" + packaged,
            &error);
        ASSERT_TRUE(defaults) << error;
        // Row order is not part of the comparison, so both sides are sorted by "Placement". The
        // parameter is taken by value, which leaves the loaded maps untouched.
        auto byName = [](engine::ValueVector rows) {
            std::sort(rows.begin(), rows.end(), [](const engine::Value& a, const engine::Value& b) {
                return a.asValueMap().at("Placement").asString() <
                       b.asValueMap().at("Placement").asString();
            });
            return rows;
        };
        EXPECT_EQ(byName(configuredRows(*cached)), byName(defaults->at("results").asValueVector()))
            << cache;
    }
}

TEST_F(PlacementParseTest, BackendRowsAreCachedAndRunFromTheNextStart) {
    // OnBigWin counts here through its "Android" rate and onWelcome through the "all" in its rate,
    // while its "ios" ad does not. OnLevelUp has nothing but "ios", so 2 of the 3 rows remain
    // after the restart.
    replaceRows("Placements",
                {R"({"Placement":"OnBigWin","Ad":"","VideoAd":"","ICP":"","Rate":"Android",)"
                 R"("Share":"","FreeSpins":"","EmailCollection":"","Probability":0})",
                 R"({"Placement":"onWelcome","Ad":"ios","Rate":"all,ios","Probability":0})",
                 R"({"Placement":"OnLevelUp","Ad":"ios","Rate":"ios","Probability":0})"});
    replaceRows("PlacementOrder",
                {R"({"Placement":"Rate","all":1})", R"({"Placement":"Ad","all":2})"});
    startRateModule();
    PlacementHandler::initializePlacement(false);
    waitForAnswers();
    EXPECT_TRUE(std::filesystem::exists(m_folder / PlacementHandler::PLACEMENTS_CACHE))
        << logText();
    EXPECT_TRUE(std::filesystem::exists(m_folder / PlacementHandler::ORDER_CACHE)) << logText();
    // The cache files already hold the new rows at this point, but the running handler keeps what
    // it started with: no "onWelcome", and seven order entries instead of the two just written.
    EXPECT_EQ(placements().getPlacements().count("onWelcome"), 0u) << "not in this run";
    EXPECT_EQ(placements().getOrder().size(), 7u);

    // Dropping the instance plays the restart: the next initializePlacement() builds a new one
    // from the cached files. The log is emptied so that failure messages show the second start
    // alone.
    PlacementHandler::destroyInstance();
    m_log.clear();
    PlacementHandler::initializePlacement(false);
    const auto& configured = placements().getPlacements();
    EXPECT_EQ(configured.size(), 2u) << "\"OnLevelUp\" offers nothing on this platform";
    ASSERT_EQ(configured.count("onWelcome"), 1u) << logText();
    EXPECT_TRUE(configured.at("onWelcome")->getRateFlag());
    EXPECT_FALSE(configured.at("onWelcome")->getAdFlag());
    ASSERT_EQ(placements().getOrder().size(), 2u);
    // "Rate" has 1 under "all" and "Ad" has 2, so the lower number leads.
    EXPECT_EQ(placements().getOrder()[0]->getPlacementName(), "Rate");

    const auto done = show("onWelcome");
    ASSERT_EQ(m_prompts.size(), 1u) << logText();
    m_prompts[0]->close();
    EXPECT_EQ(*done, 1);
    // Lets whatever the second start requested finish before TearDown destroys the handlers and
    // the client.
    waitForAnswers();
}

}  // namespace
