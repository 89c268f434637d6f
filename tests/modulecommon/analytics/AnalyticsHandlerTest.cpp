/*
 * Tests AnalyticsHandler, the static front that passes a custom event on in two ways: to the
 * GameAnalyticsHandler, which sends it to the collector, and as a HostMessage to the host
 * application. The first group records the messages in a fake host, while later tests connect a
 * real desktop host. Services must be set before initialize, and the instance must be destroyed
 * while the services and host it uses still exist. Answers arrive through the queue, so tests have
 * to drain it before they look at results.
 */
#include "game/modulecommon/AnalyticsHandler.h"

#include <fstream>

#include "engine/bridge/HostBridge.h"
#include "engine/files/FileUtils.h"
#include "engine/files/PropertyList.h"
#include "host/AnalyticsForwardingService.h"
#include "host/DesktopHost.h"
#include "tests/modulecommon/analytics/AnalyticsTestFixture.h"

namespace {

// Records what the game sends to its host.
class RecordingHost : public engine::IHostApplication {
public:
    void receiveMessage(const engine::HostMessage& message) override {
        messages.push_back(message);
    }
    // The calls that need an answer get the plainest one possible; only the recorded messages
    // matter here.
    bool startModule(const std::string&, const std::string&, bool) override { return true; }
    engine::HostDeviceInformation getDeviceInformation() override { return {}; }
    std::optional<std::string> getBuildSetting(const std::string&) override { return std::nullopt; }
    std::vector<engine::HostMessage> messages;
};

class AnalyticsFacadeTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        m_bridge.setHost(m_host);
    }
    void TearDown() override {
        // The instance is static and would outlive the test. It goes first because it was built on
        // services that belong to the fixture.
        AnalyticsHandler::destroyInstance();
        AnalyticsTest::TearDown();
    }

    // The design events collected so far.
    std::vector<rapidjson::Document> designEvents() {
        // Ending the session is what sends the queued events, so call this after everything has
        // been posted. The collector's list also holds session events, which the loop filters out.
        m_handlerView->endSession();
        settleFacade();
        std::vector<rapidjson::Document> events;
        for (const auto& json : m_collector.collectedEvents()) {
            auto event = parse(json);
            if (std::string(event["category"].GetString()) == "design") {
                events.push_back(std::move(event));
            }
        }
        return events;
    }

    // Waits until no request is in flight, for ten seconds at most. The last drain runs whatever
    // is still queued when the loop ends or was never entered.
    void settleFacade() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_handlerView->getRequestsInFlight() > 0 &&
               std::chrono::steady_clock::now() < deadline) {
            m_queue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_queue.drain();
    }

    void startFacade(const std::string& deviceIdentifier = "player-1") {
        // The services have to be in place before initialize, which creates the handler from them.
        AnalyticsHandler::setServices(services(), deviceIdentifier);
        AnalyticsHandler::initialize();
        // A borrowed pointer: the instance behind it is gone after destroyInstance.
        m_handlerView = AnalyticsHandler::getGameAnalyticsHandler();
        ASSERT_NE(m_handlerView, nullptr);
        settleFacade();
    }

    engine::HostBridge m_bridge{m_queue};
    std::shared_ptr<RecordingHost> m_host = std::make_shared<RecordingHost>();
    GameAnalyticsHandler* m_handlerView = nullptr;
};

TEST_F(AnalyticsFacadeTest, CustomEventValueTextIsReadAsANumber) {
    startFacade();
    AnalyticsHandler::postCustomEvent("Spin", "12.5");
    AnalyticsHandler::postCustomEvent("Spin", "twelve");
    AnalyticsHandler::postCustomEvent("Spin", "12.5x");
    const auto events = designEvents();
    // Text that is not a number does not drop the event; it is sent with the value 0. "12.5x"
    // counts as such text, despite its numeric start.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_STREQ(events[0]["event_id"].GetString(), "Spin");
    EXPECT_DOUBLE_EQ(events[0]["value"].GetDouble(), 12.5);
    EXPECT_DOUBLE_EQ(events[1]["value"].GetDouble(), 0.0);
    EXPECT_DOUBLE_EQ(events[2]["value"].GetDouble(), 0.0);

    // One message from the start and one for each of the three events. The start message must come
    // first, because the checks below go by index.
    ASSERT_GE(m_host->messages.size(), 4u);
    EXPECT_EQ(m_host->messages[0].methodName, "initializeAnalytics");
    EXPECT_EQ(m_host->messages[0].receiver, "ndk-receiver-game");
    const auto& forwarded = m_host->messages[1];
    EXPECT_EQ(forwarded.receiver, "ndk-receiver-analytics-module");
    EXPECT_EQ(forwarded.methodName, "postCustomEvent");
    EXPECT_EQ(forwarded.parameters.at("eventName").asString(), "Spin");
    // The host receives the text as it was passed in, not the number read from it.
    EXPECT_EQ(forwarded.parameters.at("eventValue").asString(), "12.5");
}

TEST_F(AnalyticsFacadeTest, CustomEventWithParametersUsesTheFirstKey) {
    startFacade();
    // First means first in key order, not in the order written: "alpha" comes before "zeta", so
    // the id becomes "Level:alpha" and the value 3.
    AnalyticsHandler::postCustomEvent("Level", {{"zeta", "9"}, {"alpha", "3"}});
    const auto events = designEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_STREQ(events[0]["event_id"].GetString(), "Level:alpha");
    EXPECT_DOUBLE_EQ(events[0]["value"].GetDouble(), 3.0);
    // The last message is the custom event only as long as ending the session, done in
    // designEvents, sends the host nothing. Unlike the collector, the host gets both parameters.
    const auto& forwarded = m_host->messages.back();
    EXPECT_EQ(forwarded.parameters.at("eventParams").asValueMap().size(), 2u);
}

TEST_F(AnalyticsFacadeTest, WithoutADeviceIdentifierNothingIsStoredOrSent) {
    // The handler object still exists, but it stays uninitialized, so the calls below must leave
    // no trace: no request and not even a database file.
    startFacade("");
    EXPECT_FALSE(m_handlerView->isInitialized());
    AnalyticsHandler::postCustomEvent("Spin", "1");
    AnalyticsHandler::endGameAnalyticsSession();
    settleFacade();
    EXPECT_TRUE(m_collector.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(databasePath()));
}

TEST(AnalyticsNumberTest, ReadsWholeFiniteNumbersOnly) {
    EXPECT_DOUBLE_EQ(AnalyticsHandler::readNumber("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(AnalyticsHandler::readNumber("-3"), -3.0);
    // A number must fill the whole text and be finite. "1,000" and " 5x" have characters left
    // over, "1e999" is beyond the range of a double, and "nan" and "inf" are not finite. A result
    // of 0 can therefore also mean unreadable text.
    for (const char* text : {"", "abc", "1,000", "nan", "inf", "1e999", " 5x"}) {
        EXPECT_DOUBLE_EQ(AnalyticsHandler::readNumber(text), 0.0) << text;
    }
}

}  // namespace

namespace {

TEST_F(AnalyticsTest, DesktopHostLogsForwardedCustomEvents) {
    engine::HostBridge bridge(m_queue);
    host::DesktopHostOptions options;
    options.writableDirectory = m_folder / "host";
    std::vector<std::string> hostLog;
    // The lambda refers to hostLog, which is declared before the host so that it is still there
    // when the host is destroyed.
    options.log = [&](const std::string& line) { hostLog.push_back(line); };
    auto desktop = host::createDesktopHost(options, bridge.getCallbackChannel());
    bridge.setHost(desktop);
    AnalyticsHandler::setServices(services(), "player-1");
    AnalyticsHandler::initialize();
    AnalyticsHandler::postCustomEvent("Spin", "12.5");
    AnalyticsHandler::postCustomEvent("Level", {{"stars", "3"}});
    // The host finds the service by the receiver name that the game puts in its messages. A
    // missing service and one of another type both end up as null here.
    auto* forwarding = dynamic_cast<host::AnalyticsForwardingService*>(
        desktop->findService(AnalyticsHandler::ANALYTICS_RECEIVER));
    ASSERT_NE(forwarding, nullptr);
    EXPECT_EQ(forwarding->getForwarded(),
              (std::vector<std::string>{"analytics event \"Spin\" value \"12.5\"",
                                        "analytics event \"Level\" parameters {\"stars\":\"3\"}"}));
    // The game's own start message is known to the host.
    for (const auto& line : hostLog) {
        EXPECT_EQ(line.find("does not know"), std::string::npos) << line;
    }
    // Done while the bridge and the host, both local to this test, are still alive.
    AnalyticsHandler::destroyInstance();
    settle();
}

}  // namespace

namespace {

// The running game's wiring: keys and the probe address from the host's build settings, the
// user id from the host's device identifier, the database in the writable folder.
TEST_F(AnalyticsTest, GameServicesComeFromTheHostAndTheWritableFolder) {
    engine::ValueMap settings;
    settings["GA_BASE_URL"] = engine::Value(m_collector.baseUrl());
    settings["GA_KEY"] = engine::Value(GAME_KEY);
    settings["GA_SECRET_KEY"] = engine::Value(SECRET_KEY);
    // The probe goes to the collector as well, so the test needs no outside network.
    settings["CONNECTIVITY_PROBE_URL"] = engine::Value(m_collector.baseUrl() + "probe");
    std::filesystem::create_directories(m_folder / "host");
    // The temporary stream closes with this statement, so the file is complete before the host is
    // created with its path.
    std::ofstream(m_folder / "host" / "Settings.plist")
        << engine::serializePropertyList(engine::Value(settings), engine::PropertyListFormat::Xml);
    engine::HostBridge bridge(m_queue);
    host::DesktopHostOptions options;
    options.writableDirectory = m_folder / "host";
    options.settingsFile = m_folder / "host" / "Settings.plist";
    options.log = [](const std::string&) {};
    bridge.setHost(host::createDesktopHost(options, bridge.getCallbackChannel()));
    auto& files = engine::FileUtils::getInstance();
    // Decides where the handler puts its database, which is looked for in this folder at the end.
    files.setWritablePath(m_folder.string());
    services();  // makes the fixture's HTTP client and store

    // Only the client and the store are handed over; the rest is asked of the host, so the bridge
    // must have its host by now.
    AnalyticsHandler::useGameServices(*m_http, *m_store);
    AnalyticsHandler::initialize();
    auto* handler = AnalyticsHandler::getGameAnalyticsHandler();
    ASSERT_TRUE(handler && handler->isInitialized());
    // The requests finish only when their answers are taken from the queue, so waiting without
    // draining would never end.
    while (handler->getRequestsInFlight() > 0) {
        m_queue.drain();
    }
    ASSERT_TRUE(handler->isEnabled());
    AnalyticsHandler::endGameAnalyticsSession();
    while (handler->getRequestsInFlight() > 0) {
        m_queue.drain();
    }
    const auto sent = m_collector.requests("events");
    ASSERT_EQ(sent.size(), 1u);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(sent[0].problems.empty()) << sent[0].problems.front();
    const auto events = parse(sent[0].body);
    // No player id is passed in this test, so the user id can only have come from the host.
    EXPECT_EQ(events[0]["user_id"].GetStringLength(), 36u) << "the host's device identifier";
    EXPECT_TRUE(std::filesystem::exists(m_folder / "GA_events.db3"));
    AnalyticsHandler::destroyInstance();
}

}  // namespace
