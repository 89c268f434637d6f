// The leaderboard's traffic against the local Parse server of the ctest fixture.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>

#include <optional>

#include "engine/value/ValueJson.h"
#include "game/modulecommon/LeaderboardHandler.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/ParseQuery.h"
#include "tests/support/parse/ParseServerEnvironment.h"

namespace {

using test_support::drainUntil;

// Connects the handlers to the test server but leaves LeaderboardHandler::initialize to the tests,
// since several need something to happen before it, or no player at all. Answers arrive through
// m_queue, so a callback runs while waitFor drains it.
class LeaderboardParseTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto settings =
            test_support::loadParseServerSettings(test_support::parseServerEnvFile(), &error);
        ASSERT_TRUE(settings) << error;
        m_server = *settings;
        // The sink captures this fixture, so the previous one is kept here and put back in
        // TearDown before the fixture dies.
        m_previousSink = modulecommon::setModuleLogSink(
            [this](const std::string& line) { m_logLines.push_back(line); });
        ParseHandler::setHttpClient(&m_client);
        ParseHandler::setRestRoot(m_server.restRoot);
        ParseHandler::initialize(m_server.appId, m_server.restApiKey);
        // Process ids repeat within a run (pid_max is often 32768); the clock keeps rows of an
        // earlier test process from counting as this one's.
        m_playerId = "test-player-" + std::to_string(::getpid()) + "-" +
                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        // Fixes the time that posts write to game_date_last, so the first test can compare the
        // exact text 2025-12-23T18:00:00.000Z.
        LeaderboardHandler::setClock(
            [] { return std::time_t{1766512800}; });  // 2025-12-23 18:00 UTC
    }

    void TearDown() override {
        // The handlers go while the sink is still in place, so lines they log on the way out are
        // collected too. After the sink is restored m_logLines no longer grows, and the loop below
        // checks that no line contains the REST key.
        LeaderboardHandler::destroyInstance();
        ParseHandler::destroyInstance();
        modulecommon::setModuleLogSink(m_previousSink);
        removeTestRows();
        for (const auto& line : m_logLines) {
            EXPECT_EQ(line.find(m_server.restApiKey), std::string::npos) << line;
        }
    }

    // Rows of this test's players, read with the master key behind the game's back.
    engine::ValueVector rowsOf(const std::string& playerId) {
        const auto response = test_support::masterKeyRequest(
            m_server, engine::HttpMethod::Get,
            ParseQuery::classQuery(
                "Leaderboard",
                {{"where", "{\"player_id\":" + ParseQuery::jsonString(playerId) + "}"}}));
        // Several tests expect an empty result. Without this check a failed request would look the
        // same as a player without rows.
        EXPECT_TRUE(response.succeeded) << response.error << " " << response.body;
        auto value = engine::valueFromJson(response.body);
        return value ? value->asValueMap()["results"].asValueVector() : engine::ValueVector{};
    }

    // Matches the prefix test- and not just m_playerId, so rows left by an aborted run go as well.
    // They would otherwise shift the top list and the ranks. The seed-player- rows don't match and
    // stay. The limit is given because Parse returns 100 rows by default.
    void removeTestRows() {
        const auto response = test_support::masterKeyRequest(
            m_server, engine::HttpMethod::Get,
            ParseQuery::classQuery(
                "Leaderboard",
                {{"where", R"({"player_id":{"$regex":"^test-"}})"}, {"limit", "1000"}}));
        auto value = engine::valueFromJson(response.body);
        if (!value) {
            return;
        }
        for (const auto& row : value->asValueMap()["results"].asValueVector()) {
            test_support::masterKeyRequest(
                m_server, engine::HttpMethod::Delete,
                "classes/Leaderboard/" + row.asValueMap().at("objectId").asString());
        }
    }

    // Drains the queue until done() holds. A timeout ends this helper but not the calling test, so
    // the caller continues with the failure recorded.
    void waitFor(const std::function<bool()>& done, const char* what) {
        ASSERT_TRUE(drainUntil(m_queue, done)) << "no answer for " << what << " within 20 s";
    }

    // Only the coins differ between calls, which makes them the mark that tells which post a
    // stored row came from.
    sLeaderboardData progress(std::int64_t coins) {
        sLeaderboardData row;
        row.coins = coins;
        row.stars = 7;
        row.sessionsTotal = 2;
        row.spinsTotal = 150;
        row.purchases = {"coins_pack_1"};
        row.platforms = {"android"};
        return row;
    }

    test_support::ParseServerSettings m_server;
    engine::MainThreadQueue m_queue;
    // Built from m_queue and therefore declared after it.
    engine::HttpClient m_client{m_queue};
    std::string m_playerId;
    std::vector<std::string> m_logLines;
    modulecommon::ModuleLogSink m_previousSink;
};

// Follows one row through its whole life: no row, created by the first post, updated by the
// second, loaded back, deleted.
TEST_F(LeaderboardParseTest, NewDevicePostsOnceThenUpdatesItsOwnRowThenDeletesIt) {
    LeaderboardHandler::initialize(m_playerId);
    auto* handler = LeaderboardHandler::getInstance();
    // Loaded means that the server has answered, not that a row exists. For a new player the flag
    // turns true while the object id stays empty.
    waitFor([&] { return handler->isPlayerDataLoaded(); }, "the player's row");
    EXPECT_TRUE(handler->getPlayerObjectId().empty());

    std::optional<bool> posted;
    LeaderboardHandler::postProgress(progress(4000),
                                     [&](LeaderboardHandler*, bool ok) { posted = ok; });
    waitFor([&] { return posted.has_value(); }, "the first post");
    ASSERT_TRUE(*posted);
    // Kept to show that the handler remembers the id of the row it created; the loaded row must
    // still carry it after the second post.
    const std::string objectId = handler->getPlayerObjectId();
    ASSERT_FALSE(objectId.empty());

    auto rows = rowsOf(m_playerId);
    ASSERT_EQ(rows.size(), 1u);
    auto row = rows[0].asValueMap();
    EXPECT_EQ(row["objectId"].asString(), objectId);
    EXPECT_EQ(row["coins"].asInt(), 4000);
    EXPECT_EQ(row["stars"].asInt(), 7);
    EXPECT_EQ(row["sessions_total"].asInt(), 2);
    EXPECT_EQ(row["spins_total"].asInt(), 150);
    EXPECT_EQ(row["purchases"].asValueVector(), engine::ValueVector{engine::Value("coins_pack_1")});
    // The date is stored as an object whose iso field holds UTC text with milliseconds.
    EXPECT_EQ(row["game_date_last"].asValueMap()["iso"].asString(), "2025-12-23T18:00:00.000Z");

    // Without the reset, waitFor would see the first answer and return before the second post is
    // done.
    posted.reset();
    LeaderboardHandler::postProgress(progress(9000),
                                     [&](LeaderboardHandler*, bool ok) { posted = ok; });
    waitFor([&] { return posted.has_value(); }, "the second post");
    EXPECT_TRUE(*posted);
    rows = rowsOf(m_playerId);
    ASSERT_EQ(rows.size(), 1u) << "the second post must update the row, not add one";
    EXPECT_EQ(rows[0].asValueMap().at("coins").asInt(), 9000);

    // An optional around a pointer keeps three outcomes apart: no answer yet, an answer without a
    // row (null), and an answer with a row.
    std::optional<const sLeaderboardData*> loaded;
    sLeaderboardData loadedRow;
    LeaderboardHandler::loadPlayerData(
        [&](LeaderboardHandler*, const sLeaderboardData* data, bool ok) {
            EXPECT_TRUE(ok);
            loaded = data;
            if (data) {
                // The row is copied inside the callback, so the checks below don't depend on how
                // long the pointer stays valid. Afterwards the pointer is only compared with null.
                loadedRow = *data;
            }
        });
    waitFor([&] { return loaded.has_value(); }, "loading the player's row");
    ASSERT_NE(*loaded, nullptr);
    EXPECT_EQ(loadedRow.playerId, m_playerId);
    EXPECT_EQ(loadedRow.coins, 9000);
    EXPECT_EQ(loadedRow.objectId, objectId);

    std::optional<bool> deleted;
    LeaderboardHandler::deleteProgress([&](LeaderboardHandler*, bool ok) { deleted = ok; });
    waitFor([&] { return deleted.has_value(); }, "the delete");
    EXPECT_TRUE(*deleted);
    // The remembered id has to go together with the row, or a later post would try to update an
    // object that no longer exists.
    EXPECT_TRUE(handler->getPlayerObjectId().empty());
    EXPECT_TRUE(rowsOf(m_playerId).empty());
}

TEST_F(LeaderboardParseTest, PostBeforeThePlayerIsKnownLoadsTheRowFirstAndUpdatesIt) {
    // A row made on an earlier install of the same device.
    const auto made =
        test_support::masterKeyRequest(m_server, engine::HttpMethod::Post, "classes/Leaderboard",
                                       R"({"player_id":")" + m_playerId + R"(","coins":10})");
    ASSERT_TRUE(made.succeeded) << made.error << made.body;

    // The post goes out before the start-up load of the player's row has answered.
    LeaderboardHandler::initialize(m_playerId);
    // Nothing has drained the queue since initialize, so the answer can't have been delivered yet.
    // The assertion makes sure that the test really covers the early post.
    ASSERT_FALSE(LeaderboardHandler::getInstance()->isPlayerDataLoaded());
    std::optional<bool> posted;
    LeaderboardHandler::postProgress(progress(777),
                                     [&](LeaderboardHandler*, bool ok) { posted = ok; });
    waitFor([&] { return posted.has_value(); }, "the post");
    EXPECT_TRUE(*posted);
    const auto rows = rowsOf(m_playerId);
    // One row with 777 coins instead of 10 means that the post waited for the lookup and used the
    // id it found. A post that didn't wait would have added a second row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].asValueMap().at("coins").asInt(), 777);
}

// Depends on the seed rows of the test server; no player is initialized, as the top list doesn't
// need one.
TEST_F(LeaderboardParseTest, TopListComesBestFirstWithTiesBrokenBySessions) {
    std::optional<std::vector<sLeaderboardData>> top;
    // Asks for 250 rows on purpose: the checks below accept at least the five seed rows and at
    // most 100.
    LeaderboardHandler::loadTopN(
        250, [&](LeaderboardHandler*, const std::vector<sLeaderboardData>& rows, bool ok) {
            EXPECT_TRUE(ok);
            top = rows;
        });
    waitFor([&] { return top.has_value(); }, "the top list");
    ASSERT_GE(top->size(), 5u);
    EXPECT_LE(top->size(), 100u);
    EXPECT_EQ((*top)[0].playerId, "seed-player-alpha");
    // Equal coins and stars: more sessions first.
    EXPECT_EQ((*top)[1].playerId, "seed-player-charlie");
    EXPECT_EQ((*top)[2].playerId, "seed-player-bravo");
    EXPECT_EQ((*top)[1].gameDateLast, "2026-11-20T10:00:00.000Z");
    // Comparing neighbours is enough to check the order: no row may beat the one before it, while
    // equal scores are allowed.
    for (std::size_t i = 1; i < top->size(); ++i) {
        EXPECT_FALSE((*top)[i].hasBiggerScoreThen((*top)[i - 1])) << "row " << i;
    }

    top.reset();
    // A small request must come back with exactly its own size, so the upper bound above is not a
    // fixed page size.
    LeaderboardHandler::loadTopN(
        2,
        [&](LeaderboardHandler*, const std::vector<sLeaderboardData>& rows, bool) { top = rows; });
    waitFor([&] { return top.has_value(); }, "the top two");
    EXPECT_EQ(top->size(), 2u);
}

// The rank is one more than the number of players with more coins. With 120000 coins three players
// are ahead, which gives 4; with 2000000 nobody is, which gives 1; with 0 coins five are ahead,
// which gives 6. A leftover row with coins would push that last rank to 7, so the test needs the
// clean-up in TearDown.
TEST_F(LeaderboardParseTest, RankCountsThePlayersWithMoreCoins) {
    struct Case {
        std::int64_t coins;
        int rank;
    };
    for (const Case c : {Case{120000, 4}, Case{2000000, 1}, Case{0, 6}, Case{500000, 2}}) {
        std::optional<int> rank;
        LeaderboardHandler::getPlayerRank(c.coins, [&](LeaderboardHandler*, int r) { rank = r; });
        waitFor([&] { return rank.has_value(); }, "the rank");
        EXPECT_EQ(*rank, c.rank) << c.coins << " coins";
    }
}

TEST_F(LeaderboardParseTest, WithoutAPlayerIdNothingIsPosted) {
    std::optional<bool> posted;
    LeaderboardHandler::postProgress(progress(5),
                                     [&](LeaderboardHandler*, bool ok) { posted = ok; });
    // Checked without waitFor: with no player id the callback runs with false before postProgress
    // returns.
    ASSERT_TRUE(posted.has_value());
    EXPECT_FALSE(*posted);
    EXPECT_TRUE(rowsOf("").empty());
}

// The id contains quotes and braces that mean something in the JSON of the query. They have to
// arrive as plain characters of the id: ok shows that the server accepted the query, and the null
// row shows that it matched no other player.
TEST_F(LeaderboardParseTest, APlayerIdCannotWidenTheQuery) {
    LeaderboardHandler::initialize(R"(x"},"coins":{"$gt":0},"a":{"b":")");
    std::optional<bool> found;
    LeaderboardHandler::loadPlayerData(
        [&](LeaderboardHandler*, const sLeaderboardData* row, bool ok) {
            EXPECT_TRUE(ok);
            found = row != nullptr;
        });
    waitFor([&] { return found.has_value(); }, "the player's row");
    EXPECT_FALSE(*found);
}

TEST_F(LeaderboardParseTest, NotificationRulesOfTheModuleAreScheduledWithTheirNumbers) {
    // Loads texts with placeholders, so the finished sentences show which number went where.
    engine::json::ConfigReport report("leaderboard texts");
    LocalizationHandler::loadFromText(
        R"({"LEADERBOARD/NOTIFICATIONS/RANK_REMINDER":"You are number __rank__ at level __level__",
            "LEADERBOARD/NOTIFICATIONS/LEVEL_REMINDER":"Number __rank__, keep going",
            "LEADERBOARD/NOTIFICATIONS/COINS_REMINDER":"__coins__ coins wait"})",
        report);
    struct Scheduled {
        std::string key, text;
        int delay;
        bool repeating;
    };
    std::vector<std::string> cancelled;
    std::vector<Scheduled> scheduled;
    // Takes the place of real scheduling: the first function records cancelled keys, the second
    // the scheduled notifications. Both write to locals of this test.
    LeaderboardHandler::setNotificationSink(
        {[&](const std::string& key) { cancelled.push_back(key); },
         [&](const std::string& key, const std::string& text, int delay, bool repeating) {
             scheduled.push_back({key, text, delay, repeating});
         }});
    // Makes the handler's random choices repeatable. The check on the first text still accepts
    // either of its two sentences, so it doesn't depend on this seed.
    LeaderboardHandler::setRandomSeed(7);
    LeaderboardHandler::initialize(m_playerId);
    auto* handler = LeaderboardHandler::getInstance();
    // The rules arrive with an answer from the server, so scheduling before this point would have
    // nothing to work with.
    waitFor([&] { return handler->getNotificationRules().size() == 2; }, "the notification rules");

    // Rank 12, level 31 and 4500 coins, three different numbers, so a swapped argument shows up in
    // the text.
    LeaderboardHandler::scheduleNotifications(12, 31, 4500);
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(cancelled.size(), 2u);
    // Sorted by delay because the order of scheduling is not part of what is tested.
    std::sort(scheduled.begin(), scheduled.end(),
              [](auto& a, auto& b) { return a.delay < b.delay; });
    EXPECT_EQ(scheduled[0].delay, 86400);
    EXPECT_TRUE(scheduled[0].text == "You are number 12 at level 31" ||
                scheduled[0].text == "Number 12, keep going")
        << scheduled[0].text;
    EXPECT_EQ(scheduled[1].delay, 259200);
    EXPECT_EQ(scheduled[1].text, "4500 coins wait");
    EXPECT_TRUE(scheduled[0].repeating && scheduled[1].repeating);
    std::vector<std::string> scheduledKeys = {scheduled[0].key, scheduled[1].key};
    std::sort(scheduledKeys.begin(), scheduledKeys.end());
    std::sort(cancelled.begin(), cancelled.end());
    // Each scheduled key must also have been cancelled, so that scheduling again replaces the old
    // notification. Both lists are sorted since only their contents count.
    EXPECT_EQ(cancelled, scheduledKeys);
}

TEST_F(LeaderboardParseTest, RefusedKeyAnswersEveryWaitingCallbackWithItsFailure) {
    // Replaces the key from SetUp before the leaderboard starts, so its start-up load is refused
    // too. The master key requests of the test itself are not affected.
    ParseHandler::initialize(m_server.appId, "not-the-rest-key");
    LeaderboardHandler::initialize(m_playerId);
    std::optional<int> rank;
    std::optional<bool> topOk;
    std::optional<bool> posted;
    std::optional<bool> loadedOk;
    // Three requests are open together; each must get its own answer, since a caller left without
    // one would wait forever.
    LeaderboardHandler::getPlayerRank(100, [&](LeaderboardHandler*, int r) { rank = r; });
    LeaderboardHandler::loadTopN(
        10, [&](LeaderboardHandler*, const std::vector<sLeaderboardData>& rows, bool ok) {
            EXPECT_TRUE(rows.empty());
            topOk = ok;
        });
    LeaderboardHandler::postProgress(progress(5),
                                     [&](LeaderboardHandler*, bool ok) { posted = ok; });
    waitFor([&] { return rank && topOk && posted; }, "the refused requests");
    // -1 stands for failure and can't be mistaken for a rank, as ranks start at 1.
    EXPECT_EQ(*rank, -1);
    EXPECT_FALSE(*topOk);
    EXPECT_FALSE(*posted);
    // Loading after the earlier refusals must still answer, with a null row and ok false. In the
    // first test a successful load also told the caller through ok, so null alone does not mean
    // failure.
    LeaderboardHandler::loadPlayerData(
        [&](LeaderboardHandler*, const sLeaderboardData* row, bool ok) {
            EXPECT_EQ(row, nullptr);
            loadedOk = ok;
        });
    waitFor([&] { return loadedOk.has_value(); }, "the refused player row");
    EXPECT_FALSE(*loadedOk);
    // Read with the master key, this shows that the refused post left nothing on the server.
    EXPECT_TRUE(rowsOf(m_playerId).empty());
}

}  // namespace
