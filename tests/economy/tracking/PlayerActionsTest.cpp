// Per-level usage counters: kept in the store across launches, reported once, then cleared.
#include "game/economy/PlayerActionsManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/bridge/HostBridge.h"
#include "engine/threading/MainThreadQueue.h"
#include "game/modulecommon/ConfigurationStorageHandler.h"
#include "tests/levels/LevelTestSupport.h"

namespace {

// The analytics custom events as the host receives them.
class RecordingHost : public engine::IHostApplication {
public:
    // Turns each postCustomEvent message into one line of text, so a test can compare a whole
    // report, order included. A message with eventParams becomes "TimeSpent Level0=5"; one without
    // them becomes the event name, a space and eventValue. Other methods are ignored.
    void receiveMessage(const engine::HostMessage& message) override {
        if (message.methodName != "postCustomEvent") {
            return;
        }
        std::string line = message.parameters.at("eventName").asString();
        const auto params = message.parameters.find("eventParams");
        if (params != message.parameters.end()) {
            for (const auto& [key, value] : params->second.asValueMap()) {
                line += " " + key + "=" + value.asString();
            }
        } else {
            line += " " + message.parameters.at("eventValue").asString();
        }
        events.push_back(line);
    }
    bool startModule(const std::string&, const std::string&, bool) override { return true; }
    engine::HostDeviceInformation getDeviceInformation() override { return {}; }
    // Answers APP_VERSION alone. The value is a public field so that a test can move the app to a
    // new version between two reports.
    std::optional<std::string> getBuildSetting(const std::string& key) override {
        if (key == "APP_VERSION") {
            return version;
        }
        return std::nullopt;
    }
    std::string version = "2.4.0";
    std::vector<std::string> events;
};

class PlayerActionsTest : public level_tests::LevelFixture {
protected:
    // The base set-up comes first because m_store is used right after it. Levels 0 to 2 of this
    // catalogue are the ones the report goes through.
    void SetUp() override {
        LevelFixture::SetUp();
        m_bridge.setHost(m_host);
        PlayerActionsManager::setKeyValueStore(m_store.get());
        loadCatalogue(R"({"results":[
            {"level":0,"isResourceLocal":true,"platform":"all"},
            {"level":1,"isResourceLocal":true,"platform":"all"},
            {"level":2,"isResourceLocal":true,"platform":"all"}]})");
    }
    // The manager got a raw pointer through a static call and would carry it into the next test,
    // so it is cleared before the base fixture ends.
    void TearDown() override {
        PlayerActionsManager::setKeyValueStore(nullptr);
        ConfigurationStorageHandler::destroyInstance();
        LevelFixture::TearDown();
    }
    // A new launch: the same file read by a fresh store.
    void relaunch() {
        // Without the flush, counters not yet written to the file would be missing from the new
        // store that reads it.
        m_store->flush();
        // The assignment destroys the old store, so the manager must be given the new pointer
        // before it is used again.
        m_store = std::make_unique<engine::KeyValueStore>(
            (m_root / "writable/UserDefault.json").string());
        PlayerActionsManager::setKeyValueStore(m_store.get());
        wireHandler();
        loadCatalogue(R"({"results":[
            {"level":0,"isResourceLocal":true,"platform":"all"},
            {"level":1,"isResourceLocal":true,"platform":"all"},
            {"level":2,"isResourceLocal":true,"platform":"all"}]})");
    }

    // Declared before m_bridge, whose initialiser uses it.
    engine::MainThreadQueue m_queue;
    engine::HostBridge m_bridge{m_queue};
    std::shared_ptr<RecordingHost> m_host = std::make_shared<RecordingHost>();
};

TEST_F(PlayerActionsTest, CountersSurviveALaunchAndAreReportedOnceThenCleared) {
    for (int spin = 0; spin < 3; ++spin) {
        PlayerActionsManager::addToUserSpinCount(2);
        PlayerActionsManager::addToBetAmount(250, 2);
    }
    PlayerActionsManager::addToTimeSpentInLevel(95, 2);
    relaunch();
    // Time added after the relaunch must land in the new store and share one report with the
    // restored counters.
    PlayerActionsManager::addToTimeSpentInLevel(5, 0);
    EXPECT_EQ(m_store->getIntegerForKey("Spins_2", 0), 3);
    EXPECT_EQ(m_store->getIntegerForKey("TotalBet_2", 0), 750);

    // Within a level the order is spins, first-run spins, time, bet. A counter at 0 gives no line,
    // except for the first-run one.
    PlayerActionsManager::logUserActions();
    // The first report of this version lists every level's spins, unplayed levels with 0.
    EXPECT_EQ(m_host->events,
              (std::vector<std::string>{"FirstRunNoOfSpins Level0=0", "TimeSpent Level0=5",
                                        "FirstRunNoOfSpins Level1=0", "Spins Level2=3",
                                        "FirstRunNoOfSpins Level2=3", "TimeSpent Level2=95",
                                        "TotalBet Level2=750"}));
    // The default of -1 tells a counter set to 0 from an absent key, which would read -1 and fail
    // here.
    for (const char* key : {"Spins_2", "TotalBet_2", "TimeSpent_2", "TimeSpent_0"}) {
        EXPECT_EQ(m_store->getIntegerForKey(key, -1), 0) << key;
    }

    m_host->events.clear();
    relaunch();
    PlayerActionsManager::logUserActions();
    EXPECT_TRUE(m_host->events.empty()) << "nothing new since the last report";

    // A new version owes its first report again.
    m_host->version = "2.5.0";
    PlayerActionsManager::addToUserSpinCount(1);
    // Level 2 now owes a first-run line with 0, although it had 3 spins before, because the
    // earlier report cleared its counter.
    PlayerActionsManager::logUserActions();
    EXPECT_EQ(m_host->events, (std::vector<std::string>{
                                  "FirstRunNoOfSpins Level0=0", "Spins Level1=1",
                                  "FirstRunNoOfSpins Level1=1", "FirstRunNoOfSpins Level2=0"}));
}

TEST_F(PlayerActionsTest, CountersHoldAtTheLargestIntAndIgnoreNegativeAmounts) {
    // Only 10 is left below INT_MAX, so a plain int addition of 1000000 would overflow; the
    // counter has to stop at the limit.
    m_store->setIntegerForKey("TotalBet_1", INT_MAX - 10);
    PlayerActionsManager::addToBetAmount(1000000, 1);
    EXPECT_EQ(m_store->getIntegerForKey("TotalBet_1", 0), INT_MAX);
    PlayerActionsManager::addToTimeSpentInLevel(-3600, 1);  // the clock went back
    PlayerActionsManager::addToUserSpinCount(-1);           // no current level
    EXPECT_EQ(m_store->getIntegerForKey("TimeSpent_1", 0), 0);
    // Checks for the key itself, since reading a value with a default would not show that a stray
    // counter was created.
    EXPECT_FALSE(m_store->hasKey("Spins_-1"));
}

TEST_F(PlayerActionsTest, LoadingTimeIsOneCustomEvent) {
    PlayerActionsManager::logLoadingTime(2.5f);
    ASSERT_EQ(m_host->events.size(), 1u);
    // rfind with position 0 is a prefix test, so further digits after 2.5 are accepted.
    EXPECT_EQ(m_host->events[0].rfind("LoadTime 2.5", 0), 0u) << m_host->events[0];
}

}  // namespace
