// What the service would refuse is never sent, and what waits to be sent stays bounded.
#include <string>

#include "tests/modulecommon/analytics/AnalyticsTestFixture.h"

namespace {

// Returns the matching events as JSON text, in the order they were collected, so a caller parses
// the one it wants again. The object and member checks come first because rapidjson's operator[]
// requires the member to exist; an event without a category is passed over.
std::vector<std::string> eventsWithCategory(
    const analytics_collector::AnalyticsCollector& collector, const std::string& category) {
    std::vector<std::string> found;
    for (const auto& text : collector.collectedEvents()) {
        rapidjson::Document event;
        event.Parse(text.c_str());
        if (event.IsObject() && event.HasMember("category") &&
            event["category"] == category.c_str()) {
            found.push_back(text);
        }
    }
    return found;
}

TEST_F(AnalyticsTest, MissingDeviceDetailsAreSentInTheFormsTheServiceTakes) {
    // Cleared before startGame(), because the new handler may read the device details as soon as
    // it records the start of the session.
    m_device.deviceModel.clear();
    m_device.manufacturer.clear();
    m_device.osVersion.clear();
    auto& handler = startGame();
    settle();
    handler.endSession();
    settle();
    const auto sent = m_collector.requests("events");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].status, 200);
    // The streamed problems[0] is evaluated only when the expectation fails, that is when the list
    // has an entry, so an empty list is never indexed.
    EXPECT_TRUE(sent[0].problems.empty()) << sent[0].problems[0];
    const auto users = eventsWithCategory(m_collector, "user");
    ASSERT_EQ(users.size(), 1u);
    const auto user = parse(users[0]);
    EXPECT_STREQ(user["device"].GetString(), "unknown");
    EXPECT_STREQ(user["manufacturer"].GetString(), "unknown");
    // The expected text ends in a space: with no version the platform prefix is still sent, where
    // the other two empty fields become "unknown".
    EXPECT_STREQ(user["os_version"].GetString(), "android ");
    const auto init = m_collector.requests("init");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_TRUE(init[0].problems.empty());
}

// Runs each case as its own game run over one folder and one collector. What the collector holds
// grows from case to case, so the checks look at the last request and at the events added since
// the case began.
TEST_F(AnalyticsTest, EventsAreMadeAcceptableOrNotRecorded) {
    struct Case {
        const char* name;
        gaEventType type;
        engine::ValueMap fields;
        bool recorded;
        std::string eventId;  // as sent, when recorded
        bool hasReceiptInfo;  // business events
    };
    // Builds a business event that varies only in currency and receipt. The empty signature is put
    // in on purpose: the check at the end of the loop expects it to be gone from what is sent.
    const auto purchase = [](const std::string& currency, const std::string& receipt) {
        return engine::ValueMap{
            {"event_id", engine::Value("Bundle:coins.pack 1")},
            {"amount", engine::Value(99)},
            {"currency", engine::Value(currency)},
            {"transaction_num", engine::Value(1)},
            {"receipt_info", engine::Value(engine::ValueMap{{"receipt", engine::Value(receipt)},
                                                            {"store", engine::Value("google_play")},
                                                            {"signature", engine::Value("")}})}};
    };
    // A category supplied by the caller must not win: the event still has to arrive as "business",
    // not "shop".
    engine::ValueMap withCategory = purchase("EUR", "r");
    withCategory["category"] = engine::Value("shop");
    // In the design case the slash and the percent sign turn into underscores while the colon
    // stays, so "Level/Up:3%" arrives as "Level_Up:3_". The purchase id, with its colon, dot and
    // space, must pass unchanged. An empty receipt costs the event only its receipt_info, but an
    // empty or lowercase currency costs the whole event.
    const Case cases[] = {
        {"purchase", GA_EVENT_BUSINESS, purchase("USD", "r"), true, "Bundle:coins.pack 1", true},
        {"empty receipt", GA_EVENT_BUSINESS, purchase("USD", ""), true, "Bundle:coins.pack 1",
         false},
        {"empty currency", GA_EVENT_BUSINESS, purchase("", "r"), false, "", false},
        {"currency not a code", GA_EVENT_BUSINESS, purchase("usd", "r"), false, "", false},
        {"own category", GA_EVENT_BUSINESS, withCategory, true, "Bundle:coins.pack 1", true},
        {"odd characters",
         GA_EVENT_DESIGN,
         {{"event_id", engine::Value("Level/Up:3%")}},
         true,
         "Level_Up:3_",
         false},
        {"empty design id", GA_EVENT_DESIGN, {{"event_id", engine::Value("")}}, false, "", false},
    };
    for (const auto& testCase : cases) {
        // Emptied for each case so that the count of "not recorded" lines below belongs to this
        // case alone.
        m_log.clear();
        auto& handler = startGame();
        settle();
        // Taken after init has settled and before anything is posted, so it is also the index at
        // which this case's start event will land.
        const std::size_t before = m_collector.collectedEvents().size();
        handler.postEvent(testCase.type, testCase.fields);
        handler.endSession();
        settle();
        const auto sent = m_collector.requests("events");
        ASSERT_FALSE(sent.empty()) << testCase.name;
        EXPECT_EQ(sent.back().status, 200)
            << testCase.name << ": "
            << (sent.back().problems.empty() ? "" : sent.back().problems[0]);
        const auto collected = m_collector.collectedEvents();
        const std::size_t added = collected.size() - before;
        // The session's start and end, and the event when it was recorded.
        ASSERT_EQ(added, testCase.recorded ? 3u : 2u) << testCase.name;
        // Without a recorded event, the entry at before + 1 would be the session's end, which is
        // not what the checks below are about; the log line is checked instead.
        if (!testCase.recorded) {
            EXPECT_EQ(logLinesContaining("not recorded"), 1u) << testCase.name;
            continue;
        }
        // The order is start, posted event, end, so the posted one sits one place after the old
        // size.
        const auto event = parse(collected[before + 1]);
        EXPECT_STREQ(event["event_id"].GetString(), testCase.eventId.c_str()) << testCase.name;
        if (testCase.type == GA_EVENT_BUSINESS) {
            EXPECT_STREQ(event["category"].GetString(), "business") << testCase.name;
            EXPECT_EQ(event.HasMember("receipt_info"), testCase.hasReceiptInfo) << testCase.name;
            if (testCase.hasReceiptInfo) {
                EXPECT_FALSE(event["receipt_info"].HasMember("signature")) << testCase.name;
            }
        }
    }
}

TEST_F(AnalyticsTest, ASessionLargerThanOneRequestGoesOutInSeveral) {
    // Set before startGame(), since services() hands the limits over when the handler is built.
    m_limits.maxRequestBytes = 20 * 1024;
    auto& handler = startGame();
    settle();
    // The ids alone outgrow one request: 400 times 60 letters and a colon is 24,400 bytes, plus
    // 1,090 digits, against a limit of 20,480. At least two requests are therefore needed whatever
    // the other fields add.
    const std::string longId(60, 'x');
    const int posted = 400;
    for (int n = 0; n < posted; ++n) {
        handler.postEvent(GA_EVENT_DESIGN,
                          {{"event_id", engine::Value(longId + ":" + std::to_string(n))}});
    }
    handler.endSession();
    // Several requests have to be answered here, so the wait is longer than the default ten
    // seconds.
    settle(std::chrono::seconds(30));
    const auto sent = m_collector.requests("events");
    ASSERT_GE(sent.size(), 2u);
    for (const auto& request : sent) {
        EXPECT_EQ(request.status, 200);
        EXPECT_LE(request.body.size(), m_limits.maxRequestBytes);
    }
    // 400 posted events plus the start and the end make 402. An exact match shows that splitting
    // neither lost an event nor sent one twice.
    EXPECT_EQ(m_collector.collectedEvents().size(), static_cast<std::size_t>(posted) + 2);
    EXPECT_TRUE(storedSessions().empty());
}

TEST_F(AnalyticsTest, TheStoredQueueIsBoundedOldestFirst) {
    m_limits.maxEventsPerSession = 40;
    m_limits.maxStoredSessions = 6;
    m_online = false;
    auto& handler = startGame();
    // With a cap of 40, 140 events are posted, Spin:0 to Spin:139. Start and end take two places,
    // which leaves 38 for the spins, and the last of them must be Spin:139 at index 38.
    const std::size_t cap = m_limits.maxEventsPerSession;
    for (std::size_t n = 0; n < cap + 100; ++n) {
        handler.postEvent(GA_EVENT_DESIGN,
                          {{"event_id", engine::Value("Spin:" + std::to_string(n))}});
    }
    handler.endSession();
    auto stored = storedSessions();
    ASSERT_EQ(stored.size(), 1u);
    const auto root = parse(stored[0].eventsJson);
    ASSERT_EQ(root["event_queue"].Size(), cap);
    // The session's start stays; the oldest events after it went, the newest are there.
    EXPECT_STREQ(root["event_queue"][0]["category"].GetString(), "user");
    EXPECT_STREQ(root["event_queue"][cap - 1]["category"].GetString(), "session_end");
    EXPECT_STREQ(root["event_queue"][cap - 2]["event_id"].GetString(),
                 ("Spin:" + std::to_string(cap + 99)).c_str());
    // Over a hundred events are dropped, yet the warning is expected once, not once for each drop.
    EXPECT_EQ(logLinesContaining("unsent events; the oldest are dropped"), 1u);

    // Sessions over the count bound go, oldest first.
    const std::string oldest = stored[0].sessionId;
    // Eleven more sessions follow the first, a minute apart so that their ages differ. That makes
    // twelve, and the check allows one row above the limit of 6, so at least five must have gone,
    // the first session among them.
    for (std::size_t n = 0; n < m_limits.maxStoredSessions + 5; ++n) {
        m_now += 60;
        handler.startSession();
        handler.endSession();
    }
    stored = storedSessions();
    EXPECT_LE(stored.size(), m_limits.maxStoredSessions + 1);
    for (const auto& row : stored) {
        EXPECT_NE(row.sessionId, oldest);
    }
    EXPECT_GE(logLinesContaining("sessions stored)"), 4u);

    // Sessions older than the age bound go too.
    m_now += m_limits.maxSessionAgeSeconds + 1;
    handler.startSession();
    handler.endSession();
    stored = storedSessions();
    ASSERT_EQ(stored.size(), 1u);
    // The handler still answers with the id of the session it has just ended, which is what makes
    // this comparison possible.
    EXPECT_EQ(stored[0].sessionId, handler.getSessionId());
    EXPECT_GE(logLinesContaining("older than 30 days"), m_limits.maxStoredSessions - 1);

    // What is left still goes out once the device is online again.
    m_online = true;
    handler.startSession();
    settle();
    handler.endSession();
    settle();
    EXPECT_TRUE(storedSessions().empty());
}

}  // namespace
