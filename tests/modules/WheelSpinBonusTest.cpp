#include "game/modules/BonusGameWheelSpinHandler.h"

#include "tests/modules/ModuleTestFixture.h"

namespace {

class WheelSpinBonusTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        BonusGameWheelSpinHandler::setLayerPresenter(
            [this](engine::Node*, engine::Node*, int stars, const modules::WheelSpinPlan& plan,
                   BonusGameWheelSpinHandler::CompletionCallback complete) {
                m_stars = stars;
                // The plan arrives by reference and is copied, because the spin runs after the
                // presenter has returned.
                m_plan = plan;
                m_complete = std::move(complete);
                return true;
            });
    }

    void TearDown() override {
        BonusGameWheelSpinHandler::setLayerPresenter(nullptr);
        // Destroyed before the base class withdraws the store and the clock.
        BonusGameWheelSpinHandler::destroyInstance();
        ModuleTest::TearDown();
    }

    BonusGameWheelSpinHandler& start() {
        BonusGameWheelSpinHandler::destroyInstance();
        LocalNotificationHandler::destroyInstance();
        BonusGameWheelSpinHandler::initializeBonusGame();
        // A fixed seed makes each start draw the same spins, so a failure can be repeated.
        BonusGameWheelSpinHandler::seedRandom(5);
        return *BonusGameWheelSpinHandler::getInstance();
    }

    // The popup queue's part: open, let the wheel stop, collect, restart the timer.
    int spinAndCollect(BonusGameWheelSpinHandler& handler) {
        // Stays -1 if the callback never runs, which no real credit can be mistaken for.
        int credited = -1;
        // The callback refers to locals of this function, so m_complete has to be called before it
        // returns.
        BonusGameWheelSpinHandler::showBonusGameWheelSpinLayer(nullptr, nullptr, 1, [&](int coins) {
            credited = coins;
            handler.setWheelPreSpinTime();
        });
        EXPECT_TRUE(m_complete);
        const int prize = modules::runWheelSpin(m_plan);
        // The spin yields the index of a prize, not an amount; grandTotalFor turns the index and
        // the stars into coins.
        m_complete(BonusGameWheelSpinHandler::grandTotalFor(prize, m_stars));
        return credited;
    }

    int m_stars = 0;
    modules::WheelSpinPlan m_plan;
    BonusGameWheelSpinHandler::CompletionCallback m_complete;
};

TEST_F(WheelSpinBonusTest, FirstStartIsReady) {
    auto& handler = start();
    EXPECT_EQ(handler.getIntervalMinutes(), 180) << "packaged interval";
    EXPECT_EQ(handler.getWheelTimerString(), "Ready");
    EXPECT_TRUE(handler.isWheelReady());
    // A wheel that is ready needs no reminder.
    EXPECT_EQ(notification(BonusGameWheelSpinHandler::NOTIFICATION_KEY), nullptr);
}

TEST_F(WheelSpinBonusTest, TimerCountsTheIntervalDownFromTheCollect) {
    // Collected an hour ago with an interval of 180 minutes, so two hours are left: 02:00:00 on
    // the timer and 7200 seconds to the reminder.
    m_store->setIntegerForKey(BonusGameWheelSpinHandler::PRE_TIME_KEY,
                              static_cast<int>(m_now - 3600));
    auto& handler = start();
    EXPECT_EQ(handler.getWheelTimerString(), "02:00:00");
    EXPECT_FALSE(handler.isWheelReady());
    const auto reminder = notification(BonusGameWheelSpinHandler::NOTIFICATION_KEY);
    ASSERT_TRUE(reminder);
    EXPECT_DOUBLE_EQ(reminder->getDelay(), 7200);
    EXPECT_FALSE(reminder->getShouldLoop());
    EXPECT_EQ(reminder->getBodyText(), "Your free bonus wheel is ready to spin!");

    // 7139 seconds on, 61 are left, which checks the carry from seconds into minutes. The steps
    // after it reach the last second and then the exact end, where the wheel is ready without a
    // further second.
    m_now += 7200 - 61;
    EXPECT_EQ(handler.getWheelTimerString(), "00:01:01");
    m_now += 60;
    EXPECT_EQ(handler.getWheelTimerString(), "00:00:01");
    m_now += 1;
    EXPECT_EQ(handler.getWheelTimerString(), "Ready");
    EXPECT_TRUE(handler.isWheelReady());
}

TEST_F(WheelSpinBonusTest, CollectCreditsPrizePlusLevelBonusAndRestartsTheTimer) {
    auto& handler = start();
    const int credited = spinAndCollect(handler);
    // The 10000 is the bonus for the one star that spinAndCollect() passes.
    EXPECT_EQ(credited,
              modules::WHEEL_SEGMENT_PRIZES[static_cast<std::size_t>(m_plan.prizeIndex)] + 10000);
    EXPECT_FALSE(handler.isLayerShown());
    EXPECT_EQ(handler.getWheelTimerString(), "03:00:00");
    ASSERT_TRUE(notification(BonusGameWheelSpinHandler::NOTIFICATION_KEY));
    EXPECT_DOUBLE_EQ(notification(BonusGameWheelSpinHandler::NOTIFICATION_KEY)->getDelay(), 10800);

    // The collect time survives a restart through the store file.
    BonusGameWheelSpinHandler::destroyInstance();
    openStore();
    m_now += 1800;
    // Half an hour of the three has passed, so the new start picks up the old wait instead of
    // beginning another.
    EXPECT_EQ(start().getWheelTimerString(), "02:30:00");
}

TEST_F(WheelSpinBonusTest, GrandTotalIsTheStopsPrizePlusTenThousandPerStar) {
    // The first argument is a prize index, so a stop angle has to go through wheelPrizeIndexAt
    // first. The stop at 11 pays 25000 plus 10000 for one star; index 4 with three stars pays
    // 100000 plus 30000.
    EXPECT_EQ(BonusGameWheelSpinHandler::grandTotalFor(modules::wheelPrizeIndexAt(11), 1), 35000);
    EXPECT_EQ(BonusGameWheelSpinHandler::grandTotalFor(modules::wheelPrizeIndexAt(341), 1), 510000);
    EXPECT_EQ(BonusGameWheelSpinHandler::grandTotalFor(4, 3), 130000);
}

TEST_F(WheelSpinBonusTest, SecondOpeningWhileTheWheelIsUpIsAnsweredAndKeepsTheFirstCaller) {
    start();
    std::vector<int> first;
    std::vector<int> second;
    BonusGameWheelSpinHandler::showBonusGameWheelSpinLayer(
        nullptr, nullptr, 1, [&](int coins) { first.push_back(coins); });
    // Copied so that the first caller's callback is still at hand after the second opening.
    auto complete = m_complete;
    BonusGameWheelSpinHandler::showBonusGameWheelSpinLayer(
        nullptr, nullptr, 1, [&](int coins) { second.push_back(coins); });
    // Answered with 0 during the call, while the wheel on screen stays with its first caller.
    EXPECT_EQ(second, std::vector<int>{0});
    complete(35000);
    complete(35000);
    EXPECT_EQ(first, std::vector<int>{35000}) << "once, to the caller of the wheel on screen";
}

TEST_F(WheelSpinBonusTest, LayerGoneWithoutCollectFreesTheWheel) {
    auto& handler = start();
    std::vector<int> answers;
    BonusGameWheelSpinHandler::showBonusGameWheelSpinLayer(
        nullptr, nullptr, 1, [&](int coins) { answers.push_back(coins); });
    auto late = m_complete;
    // Answers the waiting caller with 0 and closes the round, so the late callback below finds
    // nobody left to pay.
    handler.layerRemovedWithoutCollect();
    late(35000);
    EXPECT_EQ(answers, std::vector<int>{0});
    EXPECT_FALSE(handler.isLayerShown());
    EXPECT_TRUE(handler.isWheelReady()) << "nothing collected, the timer did not restart";
    // A full spin afterwards proves the wheel can be opened again. A total above 10000 means a
    // prize was added to the star bonus.
    EXPECT_EQ(spinAndCollect(handler) > 10000, true);
}

TEST_F(WheelSpinBonusTest, WithoutALayerTheCallerHearsNothingWon) {
    start();
    BonusGameWheelSpinHandler::setLayerPresenter(nullptr);
    std::vector<int> answers;
    BonusGameWheelSpinHandler::showBonusGameWheelSpinLayer(
        nullptr, nullptr, 1, [&](int coins) { answers.push_back(coins); });
    // With no layer to wait for, the answer comes at once, and the handler must not go on
    // believing that a wheel is up.
    EXPECT_EQ(answers, std::vector<int>{0});
    EXPECT_FALSE(BonusGameWheelSpinHandler::getInstance()->isLayerShown());
}

TEST_F(WheelSpinBonusTest, CachedIntervalIsUsedAndBrokenOnesAreReported) {
    writeConfiguration(m_folder / "M_WheelSpin.plist",
                       {row({{"Timer_Minutes", engine::Value(30)}})});
    EXPECT_EQ(start().getIntervalMinutes(), 30);

    struct Case {
        engine::ValueVector rows;
        const char* message;
    };
    // A wrong type, a value below 1, a missing field and an empty list each lead back to the
    // packaged 180 minutes, with a message that names the file and what was found.
    const std::vector<Case> cases = {
        {{row({{"Timer_Minutes", engine::Value("abc")}})},
         "results[0].Timer_Minutes: expected a whole number of at least 1, found string"},
        {{row({{"Timer_Minutes", engine::Value(0)}})}, "found int 0"},
        {{row({{"Minutes", engine::Value(5)}})}, "found nothing"},
        {{}, "results: no rows"}};
    for (const auto& c : cases) {
        m_log.clear();
        writeConfiguration(m_folder / "M_WheelSpin.plist", c.rows);
        // The cache is read at a start, so each case needs a new one after its file is written.
        auto& handler = start();
        EXPECT_EQ(handler.getIntervalMinutes(), 180) << c.message;
        EXPECT_TRUE(logHas(c.message)) << logText();
        EXPECT_TRUE(logHas("M_WheelSpin.plist")) << logText();
    }
}

TEST_F(WheelSpinBonusTest, BackendAnswerAppliesAtOnceAndIsCached) {
    // Collected this very second, so the whole interval is still to run and the timer shows
    // directly which interval is in use.
    m_store->setIntegerForKey(BonusGameWheelSpinHandler::PRE_TIME_KEY, static_cast<int>(m_now));
    auto& handler = start();
    EXPECT_TRUE(logHas("backend request failed")) << "no backend: packaged interval";
    engine::ValueMap answer;
    answer["results"] =
        engine::Value(engine::ValueVector{row({{"Timer_Minutes", engine::Value(60)}})});
    // Unlike the daily rewards, a new interval takes effect under a running handler: the timer and
    // the reminder both move from three hours to one.
    handler.parseDataRetrievedSuccess("M_WheelSpin", engine::Value(answer));
    EXPECT_EQ(handler.getIntervalMinutes(), 60);
    EXPECT_EQ(handler.getWheelTimerString(), "01:00:00");
    EXPECT_DOUBLE_EQ(notification(BonusGameWheelSpinHandler::NOTIFICATION_KEY)->getDelay(), 3600);

    // Empty or broken answers change nothing and never replace the cache.
    answer["results"] = engine::Value(engine::ValueVector{});
    handler.parseDataRetrievedSuccess("M_WheelSpin", engine::Value(answer));
    handler.parseDataRetrievedSuccess("M_WheelSpin", engine::Value("not json"));
    handler.parseDataRetrievedFailed("{\"error\":\"timeout\",\"tag\":\"M_WheelSpin\"}");
    EXPECT_EQ(handler.getIntervalMinutes(), 60);
    // start() reads the interval back from the cache file, so 60 here also shows that none of the
    // three bad answers overwrote it.
    EXPECT_EQ(start().getIntervalMinutes(), 60) << "cached for the next start";
}

TEST_F(WheelSpinBonusTest, BrokenOrFutureStoredTimesNeverLockTheWheel) {
    m_store->setStringForKey(BonusGameWheelSpinHandler::PRE_TIME_KEY, "soon");
    auto& handler = start();
    // An unreadable time counts as no collection, so the player gets a spin rather than a wait
    // without end.
    EXPECT_EQ(handler.getWheelTimerString(), "Ready");
    EXPECT_TRUE(logHas(storePath().string() + ": Wheel_Pre_Time_: \"soon\" is not a number"))
        << logText();

    // Collected "tomorrow", then the clock went back: at most one interval to wait.
    m_store->setIntegerForKey(BonusGameWheelSpinHandler::PRE_TIME_KEY,
                              static_cast<int>(m_now + DAY));
    // Counted from the stored time the wait would be 27 hours; it is cut to one interval of three.
    EXPECT_EQ(handler.getWheelTimerString(), "03:00:00");
    EXPECT_TRUE(logHas("is later than now; the wait restarts from now")) << logText();
    m_now += 3600;
    // The stored time would still lie 23 hours ahead. Two hours left instead of three shows that
    // the restart was kept and is not repeated at each reading, which would hold the timer at
    // 03:00:00.
    EXPECT_EQ(handler.getWheelTimerString(), "02:00:00");
}

}  // namespace
