// What the leaderboard dialog shows, gathered from the local Parse server.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>

#include <optional>

#include "engine/value/ValueJson.h"
#include "game/modulecommon/LeaderboardHandler.h"
#include "game/modulecommon/LeaderboardListLoader.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/ParseQuery.h"
#include "tests/support/parse/ParseServerEnvironment.h"

namespace {

// Each test gets its own player id, and at most one row of its own among the seeded ones. The
// expected ranks rest on those seeded rows, so a row left behind by a test would shift them.
class LeaderboardListParseTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto settings =
            test_support::loadParseServerSettings(test_support::parseServerEnvFile(), &error);
        ASSERT_TRUE(settings) << error;
        // Kept for addOwnRow() and TearDown, which talk to the server directly with the master
        // key, past the game's handler.
        m_server = *settings;
        ParseHandler::setHttpClient(&m_client);
        ParseHandler::setRestRoot(m_server.restRoot);
        ParseHandler::initialize(m_server.appId, m_server.restApiKey);
        // Process ids repeat within a run (pid_max is often 32768); the clock keeps rows of an
        // earlier test process from counting as this one's.
        m_playerId = "test-list-player-" + std::to_string(::getpid()) + "-" +
                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    void TearDown() override {
        LeaderboardHandler::destroyInstance();
        ParseHandler::destroyInstance();
        // Empty when the test added no row, or when adding it failed; there is nothing to delete
        // then.
        if (!m_objectId.empty()) {
            test_support::masterKeyRequest(m_server, engine::HttpMethod::Delete,
                                           "classes/Leaderboard/" + m_objectId);
        }
    }

    // Coins go in unquoted, as a number: 3000 gives "coins":3000,"stars":9 after the player id.
    // The server's objectId is remembered so that TearDown can delete the row.
    void addOwnRow(int coins) {
        const auto made = test_support::masterKeyRequest(
            m_server, engine::HttpMethod::Post, "classes/Leaderboard",
            R"({"player_id":")" + m_playerId + R"(","coins":)" + std::to_string(coins) +
                R"(,"stars":9})");
        ASSERT_TRUE(made.succeeded) << made.error << made.body;
        m_objectId = engine::valueFromJson(made.body)->asValueMap()["objectId"].asString();
    }

    struct Result {
        bool ok;
        std::string message;
        sLeaderboardListing listing;
    };

    // Turns the loader's callback into a return value by draining the queue until it has run. The
    // loader is a local, so it lives until the wait is over.
    Result load(int count) {
        LeaderboardListLoader loader;
        std::optional<Result> result;
        loader.load(count,
                    [&](bool ok, const std::string& message, const sLeaderboardListing& listing) {
                        result = Result{ok, message, listing};
                    });
        EXPECT_TRUE(test_support::drainUntil(m_queue, [&] { return result.has_value(); }))
            << "the listing never completed";
        // If nothing arrived, the empty Result has ok false and no rows, so the caller's checks
        // fail instead of reading an empty optional.
        return result.value_or(Result{});
    }

    test_support::ParseServerSettings m_server;
    engine::MainThreadQueue m_queue;
    engine::HttpClient m_client{m_queue};
    std::string m_playerId;
    std::string m_objectId;
};

// 600000 coins put the player between the first and second seeded rows: index 1, rank 2. The
// player's own entry must agree with that row.
TEST_F(LeaderboardListParseTest, APlayerInTheListTakesTheRankOfItsRow) {
    addOwnRow(600000);
    LeaderboardHandler::initialize(m_playerId);
    const Result result = load(3);
    ASSERT_TRUE(result.ok) << result.message;
    ASSERT_EQ(result.listing.rows.size(), 3u);
    EXPECT_EQ(result.listing.rows[0].name, "seed-player...");
    EXPECT_EQ(result.listing.rows[1].rank, 2);
    EXPECT_TRUE(result.listing.rows[1].isCurrentPlayer);
    ASSERT_TRUE(result.listing.own);
    EXPECT_EQ(result.listing.own->rank, 2);
    EXPECT_EQ(result.listing.own->coins, 600000);
}

// A list of 2 cannot contain this player, so its rank is the number of players with more coins
// plus one: 4 + 1 = 5.
TEST_F(LeaderboardListParseTest, APlayerBelowTheListGetsItsRankFromTheCount) {
    addOwnRow(3000);
    LeaderboardHandler::initialize(m_playerId);
    const Result result = load(2);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.listing.rows.size(), 2u);
    ASSERT_TRUE(result.listing.own);
    // alpha, bravo, charlie and delta have more coins.
    EXPECT_EQ(result.listing.own->rank, 5);
    EXPECT_EQ(result.listing.own->stars, 9);
}

// No row is added here. The missing own rank fails the whole listing, so even the top rows are not
// handed over.
TEST_F(LeaderboardListParseTest, APlayerWithoutARowCannotBeRanked) {
    LeaderboardHandler::initialize(m_playerId);
    const Result result = load(2);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "CANT_REQUEST_OWN_RANK");
    EXPECT_TRUE(result.listing.rows.empty());
}

TEST_F(LeaderboardListParseTest, ARefusedTopListIsReported) {
    // Initializes again with a wrong key, while the client and address from SetUp stay, so the
    // server itself refuses the query.
    ParseHandler::initialize(m_server.appId, "not-the-key");
    LeaderboardHandler::initialize(m_playerId);
    const Result result = load(2);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "CANT_LOAD_LEADERBOARD");
}

}  // namespace
