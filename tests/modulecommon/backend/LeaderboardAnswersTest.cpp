// The leaderboard's rules and its handling of answers the real server does not give.
#include <gtest/gtest.h>

#include <optional>

#include "engine/threading/MainThreadQueue.h"
#include "engine/value/ValueJson.h"
#include "game/modulecommon/LeaderboardHandler.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/parse/ParseServerEnvironment.h"

namespace {

using test_support::HttpRoute;

// Sets just the four fields that the ranking compares; the others keep their defaults.
sLeaderboardData row(std::int64_t coins, int stars, int sessions, const std::string& date) {
    sLeaderboardData data;
    data.coins = coins;
    data.stars = stars;
    data.sessionsTotal = sessions;
    data.gameDateLast = date;
    return data;
}

TEST(LeaderboardRulesTest, RankingOrderCoinsStarsSessionsThenLaterGame) {
    struct Case {
        sLeaderboardData a, b;
        bool aFirst;
    };
    // Each winning row is decided by one field while a later one often points the other way: 10
    // coins beat 9 although the loser has more stars, more sessions and a later date. Dates
    // compare like text, so "2026-01-01T10" is later than its own beginning "2026-01-01". Two
    // equal rows give false, which keeps the order strict, as std::sort requires.
    const Case cases[] = {
        {row(10, 1, 1, "2026-01-01"), row(9, 9, 9, "2027-01-01"), true},
        {row(10, 2, 1, "2026-01-01"), row(10, 1, 9, "2027-01-01"), true},
        {row(10, 2, 5, "2026-01-01"), row(10, 2, 4, "2027-01-01"), true},
        {row(10, 2, 5, "2026-01-02"), row(10, 2, 5, "2026-01-01"), true},
        {row(10, 2, 5, "2026-01-01T10"), row(10, 2, 5, "2026-01-01"), true},
        {row(10, 2, 5, "2026-01-01"), row(10, 2, 5, "2026-01-01"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.hasBiggerScoreThen(c.b), c.aFirst)
            << c.a.coins << "/" << c.a.stars << "/" << c.a.sessionsTotal << "/" << c.a.gameDateLast;
        if (c.aFirst) {
            // A winner must not also lose when the sides are swapped, or the order would
            // contradict itself.
            EXPECT_FALSE(c.b.hasBiggerScoreThen(c.a));
        }
    }
}

TEST(LeaderboardRulesTest, RowsParseWithDefaultsAndNoDuplicatePlatforms) {
    // One row gathers the awkward inputs. The text "12" is read as a number, the platform 3 is
    // dropped because it is no text, the second "android" is a duplicate, the date object has no
    // "iso" member, and an unknown key is ignored. The coins need more than 32 bits.
    const auto value = engine::valueFromJson(
        R"({"coins":5000000000,"stars":"12","platforms":["android","ios","android",3],
            "game_date_last":{"__type":"Date"},"player_id":"p","unknown":1})");
    const sLeaderboardData data = parseLeaderboardRow(value->asValueMap());
    EXPECT_EQ(data.coins, 5000000000LL);
    EXPECT_EQ(data.stars, 12);
    EXPECT_EQ(data.platforms, (std::vector<std::string>{"android", "ios"}));
    EXPECT_EQ(data.gameDateLast, "");
    EXPECT_EQ(data.playerId, "p");
}

TEST(LeaderboardRulesTest, PostBodyMembersInOrderWithTheDateAndEscapedTexts) {
    // Starts from a new instance, so no player id from another test appears in the body.
    LeaderboardHandler::destroyInstance();
    // 1766512800 seconds after the epoch is 2025-12-23 18:00:00 UTC, the date expected in the
    // body. It comes from this clock, since the row's own last game date is empty.
    LeaderboardHandler::setClock([] { return std::time_t{1766512800}; });
    sLeaderboardData data = row(9000000000LL, 3, 4, "");
    data.spinsTotal = 50;
    data.purchases = {"pack \"big\""};
    data.platforms = {"android"};
    // The body is compared as text, so the order of the members and the escaped quotes are part of
    // the check.
    EXPECT_EQ(LeaderboardHandler::getInstance()->getPostData(data),
              R"({"player_id":"","coins":9000000000,"stars":3,"sessions_total":4,"spins_total":50,)"
              R"("purchases":["pack \"big\""],"platforms":["android"],)"
              R"("game_date_last":{"__type":"Date","iso":"2025-12-23T18:00:00.000Z"}})");
    LeaderboardHandler::destroyInstance();
}

TEST(LeaderboardRulesTest, LongPlayerNamesAreCutAfterElevenCharacters) {
    // Eleven characters pass unchanged and the twelfth is replaced by three dots, so a cut name
    // has 14 characters and is longer than the 12 it started with.
    EXPECT_EQ(shortPlayerName("abcdefghijk"), "abcdefghijk");
    EXPECT_EQ(shortPlayerName("abcdefghijkl"), "abcdefghijk...");
    EXPECT_EQ(shortPlayerName(""), "");
}

// Runs the leaderboard against a local HTTP server whose routes each test sets. The client is
// given the queue, and waitFor drains it, so a test has to wait before it looks at a callback's
// result.
class LeaderboardBadAnswerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousSink =
            modulecommon::setModuleLogSink([this](const std::string& l) { m_log.push_back(l); });
        ParseHandler::setHttpClient(&m_client);
        // This root ends in a slash and the one in the ParseHandler tests does not; both lead to
        // the same "/1/classes/..." targets.
        ParseHandler::setRestRoot(m_server.url("/1/"));
        ParseHandler::initialize("app", "key");
    }
    void TearDown() override {
        LeaderboardHandler::destroyInstance();
        // ParseHandler holds the address of m_client, so it is destroyed here, before the
        // fixture's members go away.
        ParseHandler::destroyInstance();
        modulecommon::setModuleLogSink(m_previousSink);
    }
    bool waitFor(const std::function<bool()>& done) {
        return test_support::drainUntil(m_queue, done);
    }

    test_support::LoopbackHttpServer m_server;
    // Declared before the client, which is built on it; members are destroyed in reverse, so the
    // queue outlives the client.
    engine::MainThreadQueue m_queue;
    engine::HttpClient m_client{m_queue};
    std::vector<std::string> m_log;
    modulecommon::ModuleLogSink m_previousSink;
};

TEST_F(LeaderboardBadAnswerTest, AnswersWithoutTheirFieldsStillReachEveryCallbackAsFailures) {
    // The body is valid JSON with a good status, yet it has neither "results" nor "count", so all
    // three requests below have to notice the gap themselves.
    m_server.setRoute("/1/classes/Leaderboard", HttpRoute{200, R"({"unexpected":true})"});
    // An empty optional means that the callback has not run, which a plain bool could not tell
    // from a reported failure.
    std::optional<int> rank;
    std::optional<bool> topOk;
    std::optional<bool> playerOk;
    LeaderboardHandler::getPlayerRank(10, [&](LeaderboardHandler*, int r) { rank = r; });
    LeaderboardHandler::loadTopN(
        5, [&](LeaderboardHandler*, const std::vector<sLeaderboardData>&, bool ok) { topOk = ok; });
    LeaderboardHandler::loadPlayerData(
        [&](LeaderboardHandler*, const sLeaderboardData*, bool ok) { playerOk = ok; });
    // Each optional is tested for having a value, not for the value itself, so a callback that
    // reported false also ends the wait.
    ASSERT_TRUE(waitFor([&] { return rank && topOk && playerOk; }));
    // -1 stands for an unknown rank; real ranks begin at 1.
    EXPECT_EQ(*rank, -1);
    EXPECT_FALSE(*topOk);
    EXPECT_FALSE(*playerOk);
    EXPECT_FALSE(LeaderboardHandler::getInstance()->isPlayerDataLoaded());
    EXPECT_EQ(m_log.size(), 3u) << "each broken answer said once";
}

TEST_F(LeaderboardBadAnswerTest, APostAnswerWithoutAnObjectIdIsAFailureAndTheNextPostIsNoUpdate) {
    // An empty result list is a good answer: the player has no row yet, and the data still counts
    // as loaded.
    m_server.setRoute("/1/classes/Leaderboard", HttpRoute{200, R"({"results":[]})"});
    LeaderboardHandler::initialize("player-1");
    ASSERT_TRUE(waitFor([] { return LeaderboardHandler::getInstance()->isPlayerDataLoaded(); }));
    // Routes go by path and not by method, so the route is exchanged only after the player query
    // was answered. The post then gets a 201 without an "objectId".
    m_server.setRoute("/1/classes/Leaderboard", HttpRoute{201, R"({"createdAt":"2026-12-23"})"});
    std::optional<bool> posted;
    LeaderboardHandler::postProgress(row(1, 1, 1, ""),
                                     [&](LeaderboardHandler*, bool ok) { posted = ok; });
    ASSERT_TRUE(waitFor([&] { return posted.has_value(); }));
    EXPECT_FALSE(*posted);
    // The id stays empty, so no row is taken as known and a later post has nothing to update.
    EXPECT_TRUE(LeaderboardHandler::getInstance()->getPlayerObjectId().empty());
}

TEST_F(LeaderboardBadAnswerTest, APlayerQueryOvertakenByTheFirstPostDoesNotMakeASecondRow) {
    // One body serves the player query (no row yet) and the create (the new row's id).
    HttpRoute answer{200,
                     R"({"results":[],"createdAt":"2026-12-23T10:00:00.000Z","objectId":"r1"})"};
    m_server.setRoute("/1/classes/Leaderboard", answer);
    m_server.setRoute("/1/classes/Leaderboard/r1", HttpRoute{200, R"({"updatedAt":"x"})"});
    LeaderboardHandler::initialize("player-1");
    // Waits for the requests themselves, so nothing from the start is still open when the slow
    // route is set.
    ASSERT_TRUE(waitFor([] { return ParseHandler::getRequestsInFlight() == 0; }));
    ASSERT_TRUE(LeaderboardHandler::getInstance()->isPlayerDataLoaded());

    // A second player query, asked before the row exists and answered after it was made.
    answer.delay = std::chrono::milliseconds(300);
    m_server.setRoute("/1/classes/Leaderboard", answer);
    std::optional<bool> loaded;
    LeaderboardHandler::loadPlayerData(
        [&](LeaderboardHandler*, const sLeaderboardData*, bool ok) { loaded = ok; });
    // The fast route may be set only after the server has counted the delayed query. Set earlier,
    // it could serve that query too, and nothing would be overtaken.
    ASSERT_TRUE(waitFor([&] { return m_server.requestCount() == 3; }));
    answer.delay = std::chrono::milliseconds(0);
    m_server.setRoute("/1/classes/Leaderboard", answer);
    std::optional<bool> posted;
    LeaderboardHandler::postProgress(row(1, 1, 1, ""),
                                     [&](LeaderboardHandler*, bool ok) { posted = ok; });
    ASSERT_TRUE(waitFor([&] { return posted.has_value() && loaded.has_value(); }));
    // The post delivered "r1", and the older query then answered with no rows. That late empty
    // answer must not erase the id.
    EXPECT_EQ(LeaderboardHandler::getInstance()->getPlayerObjectId(), "r1");

    // Without the reset, the next wait would end at once on the value of the first post.
    posted.reset();
    LeaderboardHandler::postProgress(row(2, 1, 1, ""),
                                     [&](LeaderboardHandler*, bool ok) { posted = ok; });
    ASSERT_TRUE(waitFor([&] { return posted.has_value(); }));
    EXPECT_TRUE(*posted);
    const auto requests = m_server.requests();
    // A PUT to the row's own path shows an update; a POST here would have made a second row.
    EXPECT_EQ(requests.back().method, "PUT");
    EXPECT_EQ(requests.back().target, "/1/classes/Leaderboard/r1");
}

TEST_F(LeaderboardBadAnswerTest, ASecondRequestOfAKindReplacesTheFirstCallback) {
    // The delay of 50 ms keeps the first request open while the second is made.
    m_server.setRoute(
        "/1/classes/Leaderboard",
        HttpRoute{200, R"({"results":[],"count":4})", {}, std::chrono::milliseconds(50)});
    int first = 0;
    int second = 0;
    LeaderboardHandler::getPlayerRank(10, [&](LeaderboardHandler*, int) { ++first; });
    LeaderboardHandler::getPlayerRank(10, [&](LeaderboardHandler*, int r) { second = r; });
    // Waits until both requests are finished and not just for the second callback, so the first
    // one had its chance to run before it is checked.
    ASSERT_TRUE(waitFor([] { return ParseHandler::getRequestsInFlight() == 0; }));
    EXPECT_EQ(first, 0);
    // The server counts 4 rows ahead of the player, so the rank is 4 + 1 = 5.
    EXPECT_EQ(second, 5);
}

}  // namespace
