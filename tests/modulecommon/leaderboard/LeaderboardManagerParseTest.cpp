// Session posting of the player's progress against the local Parse server.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>

#include <filesystem>
#include <optional>

#include "engine/events/EventDispatcher.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/value/ValueJson.h"
#include "game/events/CustomEvents.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/economy/UserDefaultsDataStorageManager.h"
#include "game/modulecommon/LeaderboardManager.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/ParseQuery.h"
#include "tests/support/parse/ParseServerEnvironment.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own store folder, player id and manager, while the requests go to a running
// Parse server. The game side works through the handlers and m_client, and the tests check the
// outcome with rows(), which asks the server directly.
class LeaderboardManagerParseTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto settings =
            test_support::loadParseServerSettings(test_support::parseServerEnvFile(), &error);
        ASSERT_TRUE(settings) << error;
        m_server = *settings;
        ASSERT_TRUE(m_settings.isLoaded());
        m_dir = fs::temp_directory_path() / ("leaderboard-manager-" + std::to_string(::getpid()));
        // The folder name holds nothing but the process id, so a folder left by an earlier process
        // with the same id would bring its saved progress into this test.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_store = std::make_unique<engine::KeyValueStore>((m_dir / "UserDefault.json").string());
        m_progress = std::make_unique<PlayerProgressManager>(
            m_settings, std::make_shared<UserDefaultsDataStorageManager>(*m_store), true);
        ParseHandler::setHttpClient(&m_client);
        ParseHandler::setRestRoot(m_server.restRoot);
        ParseHandler::initialize(m_server.appId, m_server.restApiKey);
        // Process ids repeat within a run (pid_max is often 32768); the clock keeps rows of an
        // earlier test process from counting as this one's.
        m_playerId = "test-manager-" + std::to_string(::getpid()) + "-" +
                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        LeaderboardHandler::initialize(m_playerId);
        // Built last, because it takes the progress manager and the dispatcher, and its posts go
        // through the two handlers set up above.
        m_manager = std::make_unique<LeaderboardManager>(*m_progress, m_events);
    }

    void TearDown() override {
        // The manager goes before the handlers it posts through and before m_progress, which it
        // was built on. The rows can still be deleted after the handlers are gone, since
        // masterKeyRequest needs only m_server.
        m_manager.reset();
        LeaderboardHandler::destroyInstance();
        ParseHandler::destroyInstance();
        for (const auto& row : rows()) {
            test_support::masterKeyRequest(
                m_server, engine::HttpMethod::Delete,
                "classes/Leaderboard/" + row.asValueMap().at("objectId").asString());
        }
        m_progress.reset();
        m_store.reset();
        fs::remove_all(m_dir);
    }

    // Reads this test's rows with the master key instead of through the handlers, so a mistake in
    // the game's own loading can't hide a wrong row. A body that isn't JSON gives an empty list.
    engine::ValueVector rows() {
        const auto response = test_support::masterKeyRequest(
            m_server, engine::HttpMethod::Get,
            ParseQuery::classQuery(
                "Leaderboard",
                {{"where", "{\"player_id\":" + ParseQuery::jsonString(m_playerId) + "}"}}));
        auto value = engine::valueFromJson(response.body);
        return value ? value->asValueMap()["results"].asValueVector() : engine::ValueVector{};
    }

    // Runs the queued answers until no request is open. The ASSERT leaves this helper only, so a
    // test goes on after a timeout with the failure on record.
    void settle() {
        ASSERT_TRUE(test_support::drainUntil(m_queue, [] {
            return ParseHandler::getRequestsInFlight() == 0;
        })) << "backend requests still open after 20 s";
    }

    test_support::ParseServerSettings m_server;
    GameSettingsManager m_settings{std::string(SLOTS_SOURCE_DIR) +
                                   "/content/data/GameSettings.json"};
    fs::path m_dir;
    std::unique_ptr<engine::KeyValueStore> m_store;
    std::unique_ptr<PlayerProgressManager> m_progress;
    engine::EventDispatcher m_events;
    engine::MainThreadQueue m_queue;
    // Takes m_queue, so it has to be declared after it; members are destroyed in reverse order,
    // which ends the client first.
    engine::HttpClient m_client{m_queue};
    std::string m_playerId;
    std::unique_ptr<LeaderboardManager> m_manager;
};

TEST_F(LeaderboardManagerParseTest, SessionsArePostedAtStartAndEndButNotForAManagedTrip) {
    m_progress->changeCreditsBy(1234, false, false);
    m_manager->onEnterForeground();
    settle();
    EXPECT_TRUE(m_manager->isSessionActive());
    auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    auto row = stored[0].asValueMap();
    EXPECT_EQ(row["sessions_total"].asInt(), 1);
    // Compared with the live balance and not with 1234, because 1234 is a change on top of
    // whatever credits the player starts with.
    EXPECT_EQ(row["coins"].asInt(), static_cast<int>(m_progress->getCurrentCredits()));
    EXPECT_EQ(row["platforms"].asValueVector(), engine::ValueVector{engine::Value("android")});

    // A purchase sends the game to the background: the session goes on.
    m_events.dispatchCustomEvent(events::INAPP_PURCHASE_MANAGED_BACKGROUND_TASK_STARTED);
    m_manager->onEnterBackground();
    // A full trip to the background and back inside the managed task must not start a new session:
    // the total stays at 1.
    m_manager->onEnterForeground();
    settle();
    EXPECT_TRUE(m_manager->isSessionActive());
    EXPECT_EQ(m_progress->getTotalSessions(), 1u);

    // With the flag cleared, the next move to the background ends the session and posts. The extra
    // 100 credits show that the row was written again.
    m_manager->setManagedBackgroundTask(false);
    m_progress->changeCreditsBy(100, false, false);
    m_manager->onEnterBackground();
    settle();
    EXPECT_FALSE(m_manager->isSessionActive());
    stored = rows();
    ASSERT_EQ(stored.size(), 1u) << "the end of the session updates the same row";
    EXPECT_EQ(stored[0].asValueMap().at("coins").asInt(),
              static_cast<int>(m_progress->getCurrentCredits()));

    // This return starts session 2, and the post raises sessions_total in the existing row from 1
    // to 2.
    m_manager->onEnterForeground();
    settle();
    EXPECT_EQ(m_progress->getTotalSessions(), 2u);
    EXPECT_EQ(rows()[0].asValueMap().at("sessions_total").asInt(), 2);
}

TEST_F(LeaderboardManagerParseTest, AWaitingCallerHearsBackEvenWhenASessionPostOvertakesIt) {
    // Lets the requests opened during SetUp finish first, so the posts below compete only with
    // each other.
    settle();
    int answers = 0;
    std::optional<bool> result;
    m_manager->postLeaderboardPlayerData([&](LeaderboardHandler*, bool ok) {
        ++answers;
        result = ok;
    });
    // Skipped: a post with a callback is already running.
    m_manager->postLeaderboardPlayerData(
        [&](LeaderboardHandler*, bool) { ADD_FAILURE() << "second caller"; });
    // A post without a callback, sent while the first is still open. It must neither swallow the
    // first caller's answer nor cause a second one.
    m_manager->postLeaderboardPlayerData(nullptr);
    settle();
    // The counter catches a callback that runs twice, and the empty optional would show one that
    // never ran. The single row shows that the overlapping posts did not each create their own.
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(result, true);
    EXPECT_EQ(rows().size(), 1u);
}

}  // namespace
