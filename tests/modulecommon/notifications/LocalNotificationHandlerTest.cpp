/*
 * Checks how the game keeps its list of local notifications and hands it to the host when it goes
 * to the background. An event from the dispatcher makes LocalNotificationHandler send a message
 * over the bridge; a recording host notes it and passes it to the real desktop host, which writes
 * a JSON file. The tests look at any of these stages: the handler's list, the recorded messages or
 * the file. Time stands still unless a test moves m_now, so the remaining delays can be checked
 * exactly.
 */
#include "game/modulecommon/LocalNotificationHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/bridge/HostBridge.h"
#include "engine/events/EventDispatcher.h"
#include "engine/value/ValueJson.h"
#include "game/events/CustomEvents.h"
#include "host/DesktopHost.h"
#include "host/LocalNotificationService.h"

namespace {

// The desktop host, with every message the game sent it on record.
class RecordingDesktopHost : public engine::IHostApplication {
public:
    explicit RecordingDesktopHost(std::shared_ptr<host::DesktopHost> host)
        : desktop(std::move(host)) {}
    // Recorded first and then passed on, so messages holds the order in which the game sent them
    // and the real host still does its work.
    void receiveMessage(const engine::HostMessage& message) override {
        messages.push_back(message);
        desktop->receiveMessage(message);
    }
    bool startModule(const std::string& classPath, const std::string& methodName,
                     bool isStatic) override {
        // A static start is noted as the class path, the word static and the method; for other
        // starts the word is left out.
        started.push_back(classPath + (isStatic ? " static " : " ") + methodName);
        return desktop->startModule(classPath, methodName, isStatic);
    }
    // Answers with default values instead of asking the desktop host.
    engine::HostDeviceInformation getDeviceInformation() override { return {}; }
    std::optional<std::string> getBuildSetting(const std::string& key) override {
        return desktop->getBuildSetting(key);
    }
    std::size_t count(const std::string& method) const {
        std::size_t n = 0;
        for (const auto& message : messages) {
            // The comparison counts as 1 or 0, so n ends as the number of messages with that
            // method name.
            n += message.methodName == method;
        }
        return n;
    }

    std::shared_ptr<host::DesktopHost> desktop;
    std::vector<engine::HostMessage> messages;
    std::vector<std::string> started;
};

class LocalNotificationTest : public ::testing::Test {
protected:
    // Just a starting point for the clock: the checks depend on the time that passes from here,
    // not on the date.
    static constexpr long START = 1766491200;

    void SetUp() override {
        // Random numbers in the folder name keep test processes that run side by side away from
        // each other's notification file.
        std::random_device device;
        m_folder = std::filesystem::temp_directory_path() /
                   ("slots-notifications-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(m_folder);
        host::DesktopHostOptions options;
        options.writableDirectory = m_folder;
        options.log = [this](const std::string& line) { m_hostLog.push_back(line); };
        m_host = std::make_shared<RecordingDesktopHost>(
            host::createDesktopHost(options, m_bridge.getCallbackChannel()));
        // The host and the clock must be in place before the handler is initialized, because
        // initialize already starts the host module and sends the first cancel message.
        m_bridge.setHost(m_host);
        LocalNotificationHandler::setClock([this] { return m_now; });
        LocalNotificationHandler::initialize(&m_dispatcher);
    }

    void TearDown() override {
        // The handler goes while the dispatcher and the bridge still exist. The clock is reset
        // because its function captures this fixture.
        LocalNotificationHandler::destroyInstance();
        LocalNotificationHandler::setClock(nullptr);
        std::error_code ignored;
        // With the error code a failed removal is ignored instead of throwing out of TearDown.
        std::filesystem::remove_all(m_folder, ignored);
    }

    // What the host keeps: key to remaining delay, from its file.
    std::map<std::string, double> deviceNotifications() const {
        // Reads the file again on every call, so the result is what the host has stored at that
        // moment. Text that isn't JSON fails the test and gives an empty map.
        std::ifstream stream(m_folder / host::LocalNotificationService::FILE_NAME);
        const std::string text((std::istreambuf_iterator<char>(stream)),
                               std::istreambuf_iterator<char>());
        std::map<std::string, double> delays;
        const auto value = engine::valueFromJson(text);
        if (!value) {
            ADD_FAILURE() << "the host's notification file is not JSON: " << text;
            return delays;
        }
        for (const auto& entry : value->asValueMap().at("notifications").asValueVector()) {
            delays[entry.asValueMap().at("key").asString()] =
                entry.asValueMap().at("delay").asDouble();
        }
        return delays;
    }

    // Asks the handler to drop what is due and send the rest with the delays that remain.
    void goToBackground() {
        m_dispatcher.dispatchCustomEvent(events::LOCAL_NOTIFICATION_REGISTER, nullptr);
    }
    // Asks the handler to clear the device; its own list stays as it is.
    void comeBack() {
        m_dispatcher.dispatchCustomEvent(events::LOCAL_NOTIFICATION_CANCEL, nullptr);
    }

    std::filesystem::path m_folder;
    engine::MainThreadQueue m_queue;
    // Built from m_queue, which therefore has to be declared before it.
    engine::HostBridge m_bridge{m_queue};
    engine::EventDispatcher m_dispatcher;
    std::shared_ptr<RecordingDesktopHost> m_host;
    std::vector<std::string> m_hostLog;
    long m_now = START;
};

TEST_F(LocalNotificationTest, StartsTheHostModuleAndCancelsDeviceNotifications) {
    // Everything checked here happened in SetUp; the test itself does nothing but look at the
    // record. The single cancel clears what an earlier run may have left on the device.
    ASSERT_EQ(m_host->started.size(), 1u);
    EXPECT_EQ(m_host->started[0],
              "com/tovalune/localnotification/ModuleLocalNotification static initialize");
    EXPECT_EQ(m_host->count("cancelAllLocalNotifications"), 1u);
    EXPECT_EQ(m_host->messages[0].receiver, "ndk-receiver-module-LocalNotification");
}

TEST_F(LocalNotificationTest, SameKeyTwiceKeepsTheSecond) {
    LocalNotificationHandler::registerLocalNotification("WHEEL_SPIN_NOTIFICATION_KEY", "first", 600,
                                                        false);
    LocalNotificationHandler::registerLocalNotification("WHEEL_SPIN_NOTIFICATION_KEY", "second",
                                                        900, true);
    const auto& list = LocalNotificationHandler::getInstance()->getNotifications();
    // One entry, with the text and the loop flag of the second call: the key identifies a
    // notification, and registering it again replaces it as a whole.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->getBodyText(), "second");
    EXPECT_TRUE(list[0]->getShouldLoop());
    goToBackground();
    // The clock has not moved, so the full 900 seconds of the second call are left, not the 600 of
    // the first.
    EXPECT_EQ(deviceNotifications(),
              (std::map<std::string, double>{{"WHEEL_SPIN_NOTIFICATION_KEY", 900}}));
}

TEST_F(LocalNotificationTest, HandOverSendsWhatIsLeftOfEachDelayInListOrder) {
    LocalNotificationHandler::registerLocalNotification("CONSECUTIVE_DAY_NOTIFICATION_KEY",
                                                        "Your bonus is ready", 3600, false);
    m_now += 100;
    LocalNotificationHandler::registerLocalNotification("LEVEL_POST_INSTALL_USERDEFAULT",
                                                        "New machine", 7200, true);
    // The hand-over comes 600 seconds after the first registration and 500 after the second. That
    // leaves 3600 - 600 = 3000 and 7200 - 500 = 6700. Two different start times show that each
    // delay counts from its own registration.
    m_now += 500;
    goToBackground();
    ASSERT_EQ(m_host->count("registerNotifications"), 1u);
    // The hand-over is the last message so far, so back() finds it.
    const auto& sent = m_host->messages.back().parameters.at("notifications").asValueVector();
    ASSERT_EQ(sent.size(), 2u);
    const auto& first = sent[0].asValueMap();
    EXPECT_EQ(first.at("NOTIFICATION_KEY").asString(), "CONSECUTIVE_DAY_NOTIFICATION_KEY");
    EXPECT_EQ(first.at("NOTIFICATION_BODY").asString(), "Your bonus is ready");
    EXPECT_EQ(first.at("NOTIFICATION_DELAY"), engine::Value(3000.0));
    EXPECT_EQ(first.at("NOTIFICATION_SHOULD_LOOP"), engine::Value(false));
    EXPECT_EQ(sent[1].asValueMap().at("NOTIFICATION_DELAY"), engine::Value(6700.0));
    EXPECT_EQ(deviceNotifications(),
              (std::map<std::string, double>{{"CONSECUTIVE_DAY_NOTIFICATION_KEY", 3000},
                                             {"LEVEL_POST_INSTALL_USERDEFAULT", 6700}}));
}

// At the hand-over 300 seconds have passed. A has 0 left and is dropped, B has -200 and is dropped
// although it repeats, and C has 1 left and is kept. The limit is therefore above zero, and a
// repeating notification is not moved on to its next turn.
TEST_F(LocalNotificationTest, NotificationsWhoseTimeHasComeAreDroppedRepeatingOnesToo) {
    LocalNotificationHandler::registerLocalNotification("A", "due exactly now", 300, false);
    LocalNotificationHandler::registerLocalNotification("B", "repeating, past", 100, true);
    LocalNotificationHandler::registerLocalNotification("C", "one second left", 301, false);
    m_now += 300;
    goToBackground();
    EXPECT_EQ(deviceNotifications(), (std::map<std::string, double>{{"C", 1}}));
    // The due entries are gone from the game's own list as well, not just left out of the message.
    EXPECT_EQ(LocalNotificationHandler::getInstance()->getNotifications().size(), 1u);
}

// Covers both ways to have nothing to send: a list that was empty from the start, and one whose
// only entry is due exactly at the hand-over.
TEST_F(LocalNotificationTest, EmptyListSendsNoMessage) {
    goToBackground();
    LocalNotificationHandler::registerLocalNotification("A", "past", 10, false);
    m_now += 10;
    goToBackground();
    EXPECT_EQ(m_host->count("registerNotifications"), 0u);
}

TEST_F(LocalNotificationTest, ComingBackCancelsDeviceNotificationsButKeepsTheList) {
    LocalNotificationHandler::registerLocalNotification("A", "wheel", 3600, false);
    goToBackground();
    EXPECT_EQ(deviceNotifications().size(), 1u);
    m_now += 1200;
    comeBack();
    EXPECT_TRUE(deviceNotifications().empty());
    // The second hand-over comes 2400 seconds after the registration, so 1200 of 3600 are left.
    // The trip back to the game doesn't restart the delay.
    m_now += 1200;
    goToBackground();
    EXPECT_EQ(deviceNotifications(), (std::map<std::string, double>{{"A", 1200}}));
}

TEST_F(LocalNotificationTest, CancelledKeyLeavesTheListButNotTheDeviceUntilTheNextHandOver) {
    LocalNotificationHandler::registerLocalNotification("A", "a", 3600, false);
    LocalNotificationHandler::registerLocalNotification("B", "b", 3600, false);
    goToBackground();
    LocalNotificationHandler::cancelNotification("A");
    // Cancelling changes the handler's list only, so the host still holds both. Coming back clears
    // the device, and the next hand-over sends B alone.
    EXPECT_EQ(deviceNotifications().size(), 2u);
    comeBack();
    goToBackground();
    EXPECT_EQ(deviceNotifications(), (std::map<std::string, double>{{"B", 3600}}));
}

TEST_F(LocalNotificationTest, HostSkipsMalformedEntriesAndKeepsItsFileAcrossRuns) {
    engine::ValueMap good;
    good["NOTIFICATION_KEY"] = engine::Value("GOOD");
    good["NOTIFICATION_BODY"] = engine::Value("ok");
    good["NOTIFICATION_DELAY"] = engine::Value(60.0);
    good["NOTIFICATION_SHOULD_LOOP"] = engine::Value(false);
    // A copy of the good entry with text where the delay should be a number, so the delay is the
    // only reason to refuse it.
    engine::ValueMap noDelay = good;
    noDelay["NOTIFICATION_KEY"] = engine::Value("NO_DELAY");
    noDelay["NOTIFICATION_DELAY"] = engine::Value("soon");
    engine::ValueMap parameters;
    // The two malformed entries stand before the good one, which shows that the host skips them
    // and carries on instead of giving up at the first.
    parameters["notifications"] = engine::Value(
        engine::ValueVector{engine::Value(noDelay), engine::Value(7), engine::Value(good)});
    // Sent straight over the bridge, past the handler, to get entries of the wrong types to the
    // host.
    m_bridge.sendMessage("registerNotifications", engine::Value(parameters),
                         host::LocalNotificationService::RECEIVER_NAME);
    EXPECT_EQ(deviceNotifications(), (std::map<std::string, double>{{"GOOD", 60}}));
    // One log line for each skipped entry and none for the good one. Each names the position in
    // the list and the value found there.
    ASSERT_EQ(m_hostLog.size(), 2u);
    EXPECT_NE(m_hostLog[0].find("notifications[0].NOTIFICATION_DELAY is string \"soon\""),
              std::string::npos)
        << m_hostLog[0];
    EXPECT_NE(m_hostLog[1].find("notifications[1] is int 7"), std::string::npos) << m_hostLog[1];

    // A second run of the host sees what the first one scheduled.
    host::DesktopHostOptions options;
    // The same folder is what links the two hosts: the new one gets no messages and can know GOOD
    // only from the file.
    options.writableDirectory = m_folder;
    auto again = host::createDesktopHost(options, m_bridge.getCallbackChannel());
    // findService is asked by receiver name, and the cast gives null if the service is missing or
    // of another type, which the next line checks.
    auto* service = dynamic_cast<host::LocalNotificationService*>(
        again->findService(host::LocalNotificationService::RECEIVER_NAME));
    ASSERT_NE(service, nullptr);
    ASSERT_EQ(service->getScheduled().size(), 1u);
    EXPECT_EQ(service->getScheduled()[0].key, "GOOD");
}

}  // namespace
