/*
 * Follows sessions from their start to the collector or, when sending fails, into the database and
 * out again on a later try. The usual course is startGame(), settle() so that init is answered,
 * events and clock moves, then endSession() and another settle() before the results are read.
 * Failures are staged by queueing a collector answer before the request that should receive it.
 * Within one test, stored sessions survive a further startGame(), because the folder stays the
 * same.
 */
#include <set>

#include "tests/modulecommon/analytics/AnalyticsTestFixture.h"

namespace {

using analytics_collector::CollectorAnswer;

// Every event of one events request, parsed.
std::vector<rapidjson::Document> eventsOf(const analytics_collector::CollectedRequest& request) {
    std::vector<rapidjson::Document> events;
    rapidjson::Document body;
    body.Parse(request.body.c_str(), request.body.size());
    // A body that is no array gives an empty list, so callers check the size before they index.
    if (!body.IsArray()) {
        return events;
    }
    for (const auto& event : body.GetArray()) {
        rapidjson::Document copy;
        // The values of a rapidjson document live in its allocator, and body's ends with this
        // function. A deep copy into each document's own allocator keeps the returned events
        // valid.
        copy.CopyFrom(event, copy.GetAllocator());
        events.push_back(std::move(copy));
    }
    return events;
}

// Takes the id from the first event alone, or gives an empty string when there are none. That the
// other events carry the same id is checked where it matters, in the offline test.
std::string sessionIdOf(const analytics_collector::CollectedRequest& request) {
    const auto events = eventsOf(request);
    return events.empty() ? std::string() : events.front()["session_id"].GetString();
}

TEST_F(AnalyticsTest, InitIsSignedAndItsValuesAreEscaped) {
    // Quote, backslash and line break would each break the JSON if written as they are. Parsing
    // the body has to give back exactly this text.
    m_device.osVersion = "android 13 \"beta\"\\\n";
    startGame();
    settle();
    const auto inits = m_collector.requests("init");
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_TRUE(inits[0].signatureValid);
    EXPECT_TRUE(inits[0].problems.empty()) << inits[0].problems.front();
    EXPECT_EQ(inits[0].contentType, "application/json");
    const auto body = parse(inits[0].body);
    ASSERT_TRUE(body.IsObject()) << inits[0].body;
    EXPECT_STREQ(body["os_version"].GetString(), "android 13 \"beta\"\\\n");
    EXPECT_STREQ(body["platform"].GetString(), "android");
    EXPECT_STREQ(body["sdk_version"].GetString(), "rest api v2");
    // Holds only after settle(): the handler learns from the answer to init that it may send.
    EXPECT_TRUE(m_handler->isEnabled());
}

TEST_F(AnalyticsTest, SessionIsSentWithItsLengthAndLeavesNoRow) {
    auto& handler = startGame();
    settle();
    const std::string sessionId = handler.getSessionId();
    // 5 * 60 + 30 = 330 seconds pass between start and end, which is the length expected below.
    // The start event must keep START_TIME although it is sent 330 seconds later.
    m_now += 5 * 60 + 30;
    handler.endSession();
    settle();

    const auto sent = m_collector.requests("events");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].status, 200);
    EXPECT_TRUE(sent[0].problems.empty()) << sent[0].problems.front();
    const auto events = eventsOf(sent[0]);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_STREQ(events[0]["category"].GetString(), "user");
    EXPECT_STREQ(events[1]["category"].GetString(), "session_end");
    EXPECT_EQ(events[1]["length"].GetInt(), 330);
    EXPECT_EQ(events[0]["client_ts"].GetInt64(), START_TIME);
    EXPECT_EQ(events[0]["session_id"].GetString(), sessionId);
    EXPECT_EQ(events[0]["session_num"].GetInt(), 1);
    EXPECT_STREQ(events[0]["device"].GetString(), "Pixel 7");
    // A session the service has accepted must not stay stored, or the next end would send it
    // again.
    EXPECT_TRUE(storedSessions().empty());
}

// The number grows with each session, whether a new run or startSession() began it: the first run
// has 1 and 2, the second run goes on with 3. It can do so because the count is kept in the
// key-value store and not in the handler.
TEST_F(AnalyticsTest, SessionNumberCountsAcrossRuns) {
    startGame();
    settle();
    EXPECT_EQ(m_handler->getRequestParams().sessionNumber, 1);
    m_handler->endSession();
    m_handler->startSession();
    EXPECT_EQ(m_handler->getRequestParams().sessionNumber, 2);
    // Lets the first session's request finish before startGame() destroys the handler that sent
    // it.
    settle();
    startGame();
    EXPECT_EQ(m_handler->getRequestParams().sessionNumber, 3);
    EXPECT_EQ(m_store->getIntegerForKey("GA_SESSION_NO", 0), 3);
}

// Ends two sessions offline and lets the next run deliver them. The 1000 seconds between them
// belong to neither, so the lengths must be 100 and 40, not a sum.
TEST_F(AnalyticsTest, OfflineSessionsAreClosedThenEachSentAsItsOwnRequest) {
    auto& handler = startGame();
    settle();
    m_online = false;
    const std::string first = handler.getSessionId();
    m_now += 100;
    handler.endSession();
    m_now += 1000;
    handler.startSession();
    const std::string second = handler.getSessionId();
    m_now += 40;
    handler.endSession();
    settle();
    EXPECT_TRUE(m_collector.requests("events").empty());
    auto stored = storedSessions();
    ASSERT_EQ(stored.size(), 2u);
    // Once a session has ended, its row is expected to hold a clientTs of 0, here and after a
    // failed send.
    EXPECT_EQ(stored[0].clientTs, 0);
    EXPECT_EQ(stored[1].clientTs, 0);

    // Next run, online: the two stored sessions and the new one, one request each.
    m_online = true;
    m_now += 3600;
    startGame();
    // The init answer has to be in before the session ends, since nothing is sent until init has
    // succeeded.
    settle();
    const std::string third = m_handler->getSessionId();
    m_now += 10;
    m_handler->endSession();
    settle();
    const auto sent = m_collector.requests("events");
    ASSERT_EQ(sent.size(), 3u);
    // The requests may arrive in any order, so ids are gathered in a set and lengths by id instead
    // of by position.
    std::set<std::string> sessions;
    std::map<std::string, int> lengths;
    std::size_t eventCount = 0;
    for (const auto& request : sent) {
        EXPECT_TRUE(request.problems.empty()) << request.problems.front();
        const std::string sessionId = sessionIdOf(request);
        sessions.insert(sessionId);
        for (const auto& event : eventsOf(request)) {
            ++eventCount;
            EXPECT_EQ(event["session_id"].GetString(), sessionId) << "events of another session";
            if (std::string(event["category"].GetString()) == "session_end") {
                // Looked up before the length is stored; a second end for the same session would
                // otherwise just overwrite the first unnoticed.
                EXPECT_EQ(lengths.count(sessionId), 0u) << "two ends for one session";
                lengths[sessionId] = event["length"].GetInt();
            }
        }
    }
    EXPECT_EQ(sessions, (std::set<std::string>{first, second, third}));
    EXPECT_EQ(eventCount, 6u);  // a start and an end each
    EXPECT_EQ(lengths[first], 100);
    EXPECT_EQ(lengths[second], 40);
    EXPECT_EQ(lengths[third], 10);
    EXPECT_TRUE(storedSessions().empty());
}

TEST_F(AnalyticsTest, FailedSendIsKeptAndSentAgainAtTheNextEnd) {
    // Two kinds of failure must be treated alike: an answer that reports a server error, and no
    // answer at all.
    const CollectorAnswer failures[] = {
        {503, "", std::chrono::milliseconds(0), false},
        {200, "", std::chrono::milliseconds(0), true},  // connection closed without an answer
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.closeWithoutAnswer ? "closed" : "503");
        auto& handler = startGame();
        settle();
        const std::string first = handler.getSessionId();
        // Used up by one events request. The next one gets the collector's normal answer, which is
        // why the second end succeeds.
        m_collector.queueEventsAnswer(failure);
        m_now += 60;
        handler.endSession();
        settle();
        auto stored = storedSessions();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].sessionId, first);
        EXPECT_EQ(stored[0].clientTs, 0);

        // A second session is needed to trigger the retry: its end sends both its own events and
        // the stored session.
        handler.startSession();
        m_now += 30;
        handler.endSession();
        settle();
        EXPECT_TRUE(storedSessions().empty());
        // The stored session went out once more, with its one end event.
        std::size_t endsOfFirst = 0;
        for (const auto& json : m_collector.collectedEvents()) {
            const auto event = parse(json);
            endsOfFirst += event["session_id"].GetString() == first &&
                           std::string(event["category"].GetString()) == "session_end";
        }
        EXPECT_EQ(endsOfFirst, 1u);
        EXPECT_GE(logLinesContaining("kept for the next session end"), 1u);
    }
}

TEST_F(AnalyticsTest, SessionStillOutIsNotSentTwice) {
    auto& handler = startGame();
    settle();
    // The slow answer keeps the first request out while endSession() is called again. The second
    // call must find the session already on its way and neither send it nor add another end.
    m_collector.queueEventsAnswer({200, "", std::chrono::milliseconds(400), false});
    handler.endSession();
    handler.endSession();
    // Read before settle() drains the queue, so the delayed request still counts as out.
    EXPECT_EQ(handler.getRequestsInFlight(), 1u);
    settle();
    EXPECT_EQ(m_collector.requests("events").size(), 1u);
    EXPECT_TRUE(storedSessions().empty());
}

TEST_F(AnalyticsTest, EventsPostedWhileTheirRequestIsOutAreKept) {
    auto& handler = startGame();
    settle();
    m_collector.queueEventsAnswer({200, "", std::chrono::milliseconds(300), false});
    handler.endSession();
    // Arrives after the request was put together but before its answer. Success may remove only
    // what was in the request, so the row stays with this single event.
    handler.postEvent(GA_EVENT_DESIGN, {{"event_id", engine::Value("late")}});
    settle();
    auto stored = storedSessions();
    ASSERT_EQ(stored.size(), 1u);
    const auto root = parse(stored[0].eventsJson);
    ASSERT_EQ(root["event_queue"].Size(), 1u);
    EXPECT_STREQ(root["event_queue"][0]["event_id"].GetString(), "late");
}

// One server clock and the correction expected for it. An offset counts only from 10 seconds
// behind upwards: 9 gives 0, 10 gives 10, and a server that is ahead gives 0.
struct OffsetCase {
    std::int64_t serverBehindBy;  // seconds; negative: the server is ahead
    std::int64_t expectedOffset;
};

class AnalyticsTimeOffsetTest : public AnalyticsTest,
                                public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(AnalyticsTimeOffsetTest, OffsetAppliesToWhatIsSentOnly) {
    // Has to be set before startGame(), because the offset is worked out from the server time in
    // the init answer.
    m_collector.setServerTime(START_TIME - GetParam().serverBehindBy);
    auto& handler = startGame();
    settle();
    EXPECT_EQ(handler.getServerTimeOffset(), GetParam().expectedOffset);
    // Fails the first try so that the same stored events are sent twice. With an offset of 60 both
    // must carry START_TIME - 60; had the shifted time been written back to the store, the retry
    // would carry START_TIME - 120.
    m_collector.queueEventsAnswer({500, "", std::chrono::milliseconds(0), false});
    handler.endSession();
    settle();
    handler.endSession();
    settle();
    const auto sent = m_collector.requests("events");
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& request : sent) {
        // The first try failed; the retry must not shift the times a second time.
        EXPECT_EQ(eventsOf(request)[0]["client_ts"].GetInt64(),
                  START_TIME - GetParam().expectedOffset);
    }
}

// 9 and 10 stand on either side of the threshold, and -3600 is a server an hour ahead.
INSTANTIATE_TEST_SUITE_P(ServerClocks, AnalyticsTimeOffsetTest,
                         ::testing::Values(OffsetCase{5, 0}, OffsetCase{9, 0}, OffsetCase{10, 10},
                                           OffsetCase{60, 60}, OffsetCase{-3600, 0}));

TEST_F(AnalyticsTest, NothingIsSentWhileTheServiceIsDisabledOrInitFailed) {
    // Three ways in which init gives no permission: the service says no, the request fails, or the
    // answer cannot be parsed. In all three the handler must stay disabled and keep its sessions.
    const CollectorAnswer initAnswers[] = {
        {200, "{\"enabled\":false,\"server_ts\":1}", std::chrono::milliseconds(0), false},
        {500, "", std::chrono::milliseconds(0), false},
        {200, "not json", std::chrono::milliseconds(0), false},
    };
    for (const auto& answer : initAnswers) {
        // Queued before startGame(), which already sends init.
        m_collector.queueInitAnswer(answer);
        auto& handler = startGame();
        settle();
        EXPECT_FALSE(handler.isEnabled());
        handler.endSession();
        settle();
        EXPECT_TRUE(m_collector.requests("events").empty());
    }
    // One row for each of the three runs: they share a folder, and a session that was not sent is
    // not deleted either.
    EXPECT_EQ(storedSessions().size(), 3u);
}

TEST_F(AnalyticsTest, OwnFieldsFollowTheAnnotationsAndOddKindsAreLeftOut) {
    auto& handler = startGame();
    settle();
    engine::ValueMap nested;
    nested["level"] = engine::Value(3);
    // Of the posted fields, the flag and the list must vanish, while numbers, text and the nested
    // map are kept. The fields are not posted in alphabetical order, so the order checked below
    // has to come from the handler.
    handler.postEvent(GA_EVENT_DESIGN, {{"event_id", engine::Value("Spin:Big")},
                                        {"value", engine::Value(12.5)},
                                        {"count", engine::Value(7)},
                                        {"flag", engine::Value(true)},
                                        {"list", engine::Value(engine::ValueVector{})},
                                        {"extra", engine::Value(nested)}});
    handler.endSession();
    settle();
    const auto sent = m_collector.requests("events");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].problems.empty()) << sent[0].problems.front();
    const auto events = eventsOf(sent[0]);
    ASSERT_EQ(events.size(), 3u);
    const auto& design = events[1];
    std::vector<std::string> names;
    for (const auto& member : design.GetObject()) {
        names.push_back(member.name.GetString());
    }
    // The comparison includes order: first the collector's default annotations, then the event's
    // own fields by name. "value" is posted second but must come last.
    std::vector<std::string> expected =
        analytics_collector::AnalyticsCollector::defaultAnnotations();
    expected.insert(expected.end(), {"count", "event_id", "extra", "value"});
    EXPECT_EQ(names, expected);
    EXPECT_EQ(design["extra"]["level"].GetInt(), 3);
    EXPECT_DOUBLE_EQ(design["value"].GetDouble(), 12.5);
}

TEST_F(AnalyticsTest, WithoutSettingsEventsAreStoredButNothingIsSent) {
    // services() returns a struct by value, so replacing one callback changes this handler only.
    // Empty text for every key stands for a game without analytics settings.
    GameAnalyticsServices withoutKeys = services();
    withoutKeys.configurationValue = [](const std::string&) { return std::string(); };
    m_handler = std::make_unique<GameAnalyticsHandler>(withoutKeys);
    m_handler->initGA("player-1");
    m_handler->endSession();
    settle();
    EXPECT_TRUE(m_collector.requests().empty());
    // The session is still written, so only the sending depends on the settings.
    EXPECT_EQ(storedSessions().size(), 1u);
    EXPECT_EQ(logLinesContaining("not configured"), 1u);
}

}  // namespace

namespace {

TEST_F(AnalyticsTest, EventsTheServiceRefusesAreDroppedAndTheRestCollected) {
    auto& handler = startGame();
    settle();
    // A value text that is no number: the service refuses that event and collects the others
    // of the request.
    handler.postEvent(GA_EVENT_DESIGN,
                      {{"event_id", engine::Value("Spin")}, {"value", engine::Value("many")}});
    handler.endSession();
    settle();
    const auto sent = m_collector.requests("events");
    ASSERT_EQ(sent.size(), 1u);
    // One bad event turns the whole answer into 400, yet the others were collected. The status
    // alone therefore does not mean that the request was lost.
    EXPECT_EQ(sent[0].status, 400);
    ASSERT_EQ(sent[0].problems.size(), 1u);
    // Positions count from 0: the start is event 0, the posted one event 1 and the end event 2.
    // The two collected events are the start and the end.
    EXPECT_EQ(sent[0].problems[0], "event 1: \"value\" is not a number");
    EXPECT_EQ(m_collector.collectedEvents().size(), 2u);
    EXPECT_TRUE(storedSessions().empty()) << "sending the same events again gets the same answer";
    EXPECT_EQ(logLinesContaining("refused events of session " + handler.getSessionId()), 1u);
}

TEST_F(AnalyticsTest, WrongSecretKeyIsRefusedAndNothingIsLost) {
    GameAnalyticsServices wrongKey = services();
    wrongKey.configurationValue = [this](const std::string& key) -> std::string {
        if (key == "GA_BASE_URL") {
            return m_collector.baseUrl();
        }
        // The game key stays right and only the secret differs, so it must be the signature that
        // the collector rejects.
        return key == "GA_KEY" ? GAME_KEY : "not-the-secret";
    };
    m_handler = std::make_unique<GameAnalyticsHandler>(wrongKey);
    m_handler->initGA("player-1");
    settle();
    const auto inits = m_collector.requests("init");
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_FALSE(inits[0].signatureValid);
    EXPECT_EQ(inits[0].status, 401);
    EXPECT_FALSE(m_handler->isEnabled());
    m_handler->endSession();
    settle();
    EXPECT_TRUE(m_collector.requests("events").empty());
    // A refused init must not cost any data: the session waits in the database for a run that may
    // send it.
    EXPECT_EQ(storedSessions().size(), 1u);
    // TearDown() looks for the fixture's own secret only, so the one made up here has to be
    // checked separately.
    for (const auto& line : m_log) {
        EXPECT_EQ(line.find("not-the-secret"), std::string::npos) << line;
    }

    // The next run with the right key sends the stored session.
    startGame();
    settle();
    m_handler->endSession();
    settle();
    // The session left by the first run and the one of this run, in a request each.
    EXPECT_EQ(m_collector.requests("events").size(), 2u);
    EXPECT_TRUE(storedSessions().empty());
}

TEST_F(AnalyticsTest, StalledCollectorLeavesTheSessionStored) {
    auto& handler = startGame();
    settle();
    // Longer than the client's whole-transfer limit of the fixture.
    m_collector.queueEventsAnswer({200, "", std::chrono::milliseconds(8000), false});
    handler.endSession();
    // The client gives up after 5 seconds, before the 8-second answer comes. The wait of 15
    // seconds leaves room for that timeout to reach the handler, which must treat it as a failed
    // send and keep the row.
    settle(std::chrono::seconds(15));
    EXPECT_EQ(storedSessions().size(), 1u);
    EXPECT_GE(logLinesContaining("kept for the next session end"), 1u);
}

}  // namespace
