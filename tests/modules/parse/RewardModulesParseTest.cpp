// The reward modules' configuration classes read from the local Parse server of the ctest
// fixture: the rows are made with the master key, the game reads them with its own keys.

#include "engine/network/HttpClient.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modules/BonusGameWheelSpinHandler.h"
#include "game/modules/ConsecutiveXDayBonusHandler.h"
#include "tests/modules/ModuleTestFixture.h"
#include "tests/support/parse/ParseServerEnvironment.h"

namespace {

// Connects the reward modules to the local server. There is no director here: the fixture owns the
// queue on which answers arrive, and only waitForAnswers runs it.
class RewardModulesParseTest : public ModuleTest {
protected:
    void SetUp() override {
        std::string error;
        auto settings =
            test_support::loadParseServerSettings(test_support::parseServerEnvFile(), &error);
        ASSERT_TRUE(settings) << error;
        m_server = *settings;
        ModuleTest::SetUp();
        ParseHandler::setHttpClient(&m_client);
        ParseHandler::setRestRoot(m_server.restRoot);
        ParseHandler::initialize(m_server.appId, m_server.restApiKey);
    }

    void TearDown() override {
        // The classes go back to what the server was seeded with, for the tests that follow.
        for (const char* className : {"M_ConsecutiveXDayBonus", "M_WheelSpin"}) {
            // Both classes are restored after each test, changed or not, so there is no record of
            // changes to keep.
            replaceRows(className, seededRows(className));
        }
        BonusGameWheelSpinHandler::destroyInstance();
        ConsecutiveXDayBonusHandler::destroyInstance();
        ParseHandler::destroyInstance();
        ModuleTest::TearDown();
    }

    // The class holds exactly `rows` (JSON objects).
    void replaceRows(const std::string& className, const std::vector<std::string>& rows) {
        std::string error;
        ASSERT_TRUE(test_support::replaceClassRows(m_server, className, rows, &error)) << error;
    }

    // The rows scripts/parse-server/seed/<className>.json seeds, as JSON texts.
    static std::vector<std::string> seededRows(const std::string& className) {
        std::string error;
        const auto rows = test_support::seededRows(className, &error);
        // An empty seed counts as a failure too, because TearDown would otherwise leave the class
        // without rows for later tests.
        EXPECT_TRUE(rows && !rows->empty()) << "no seeded rows for " << className << " " << error;
        return rows.value_or(std::vector<std::string>{});
    }

    void waitForAnswers() {
        ASSERT_TRUE(test_support::drainUntil(m_queue, [] {
            return ParseHandler::getRequestsInFlight() == 0;
        })) << "no answer from the backend";
    }

    test_support::ParseServerSettings m_server;
    // Must stay above m_client, which is built on this queue: members are built in this order and
    // destroyed in reverse, so the queue outlives the client.
    engine::MainThreadQueue m_queue;
    engine::HttpClient m_client{m_queue};
};

// Backend days take effect one start late: the first run only caches them, and the second reads
// them from the file.
TEST_F(RewardModulesParseTest, ConsecutiveDayRowsAreCachedAndUsedFromTheNextStart) {
    std::vector<std::string> rows;
    // Each day can be told apart: day 2 becomes Amount 2222 with Gems, day 6 is the only one with
    // a multiplier, and day 7 gives 7777.
    for (int day = 1; day <= 7; ++day) {
        rows.push_back("{\"Day\":" + std::to_string(day) +
                       ",\"Amount\":" + std::to_string(day * 1111) +
                       ",\"Multiplier\":" + (day == 6 ? "true" : "false") + ",\"RewardType\":\"" +
                       (day == 2 ? "Gems" : "Coins") + "\"}");
    }
    replaceRows("M_ConsecutiveXDayBonus", rows);
    ConsecutiveXDayBonusHandler::initialize();
    waitForAnswers();
    EXPECT_EQ(ConsecutiveXDayBonusHandler::getInstance()->getDays().at(1)->getRewardAmount(), 10000)
        << "the packaged days stay in force in this run";
    ASSERT_TRUE(std::filesystem::exists(m_folder / ConsecutiveXDayBonusHandler::CACHE_FILE))
        << logText();

    ConsecutiveXDayBonusHandler::destroyInstance();
    // Cleared so that the "not configured" check below concerns the second start alone.
    m_log.clear();
    ConsecutiveXDayBonusHandler::initialize();
    // Read before any answer of this start is handled, so the amounts can only come from the cache
    // file.
    const auto& days = ConsecutiveXDayBonusHandler::getInstance()->getDays();
    EXPECT_EQ(days.at(1)->getRewardAmount(), 1111);
    EXPECT_EQ(days.at(7)->getRewardAmount(), 7777);
    EXPECT_TRUE(days.at(6)->getMultiplierFlag());
    EXPECT_TRUE(days.at(2)->isGems());
    EXPECT_FALSE(logHas("not configured")) << logText();
    // The second start asked the backend again; its request is finished before the handlers are
    // destroyed.
    waitForAnswers();
}

// Unlike the day bonus, the interval changes in the running handler: 180 minutes until the answer
// is handled, 45 right after.
TEST_F(RewardModulesParseTest, WheelIntervalFromTheBackendAppliesAtOnce) {
    replaceRows("M_WheelSpin", {"{\"Timer_Minutes\":45}"});
    // The last spin is set to the present moment, so the whole interval is still to run and the
    // timer reads exactly 00:45:00.
    m_store->setIntegerForKey(BonusGameWheelSpinHandler::PRE_TIME_KEY, static_cast<int>(m_now));
    BonusGameWheelSpinHandler::initializeBonusGame();
    EXPECT_EQ(BonusGameWheelSpinHandler::getInstance()->getIntervalMinutes(), 180);
    waitForAnswers();
    auto* handler = BonusGameWheelSpinHandler::getInstance();
    EXPECT_EQ(handler->getIntervalMinutes(), 45) << logText();
    EXPECT_EQ(handler->getWheelTimerString(), "00:45:00");
    EXPECT_TRUE(std::filesystem::exists(m_folder / "M_WheelSpin.plist"));

    // An empty class leaves the interval and the cache as they were.
    replaceRows("M_WheelSpin", {});
    // A new handler has to find the 45 in the cache file; the old one would still have held it in
    // memory.
    BonusGameWheelSpinHandler::destroyInstance();
    BonusGameWheelSpinHandler::initializeBonusGame();
    EXPECT_EQ(BonusGameWheelSpinHandler::getInstance()->getIntervalMinutes(), 45);
    waitForAnswers();
    // Checked again once the empty answer has been handled: it must not bring back the packaged
    // 180.
    EXPECT_EQ(BonusGameWheelSpinHandler::getInstance()->getIntervalMinutes(), 45);
    EXPECT_TRUE(logHas("results: no rows")) << logText();
}

}  // namespace
