/*
 * Runs the wheel, daily bonus and placement links through the popup queue, with presenters
 * standing in for the screens. A presenter keeps the completion callback it is given, and the test
 * calls that callback later as if the player had finished. This shows what each link does with the
 * answer: crediting coins, posting an event and letting the queue go on to the next task.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/economy/GameSettingsManager.h"
#include "game/economy/IDataStorageManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/events/CustomEvents.h"
#include "game/modules/BonusGameWheelSpinHandler.h"
#include "game/modules/ConsecutiveXDayBonusHandler.h"
#include "game/popup/ModulePopupLinks.h"
#include "game/popup/PopUpQue.h"
#include "tests/hud/ScreenTestSupport.h"
#include "tests/modules/ModuleTestFixture.h"
#include "tests/support/StorageDoubles.h"

namespace {

using storage_doubles::NoStorage;

// Shows that the queue has moved on: it counts its turn, then stays as the current task because it
// does not report an end.
struct ProbeTask : PopUpTask {
    explicit ProbeTask(int& opened) : opened(opened) {}
    void process() override { ++opened; }
    int& opened;
};

// The modules' popups in the queue, with their screens replaced by presenters the test answers.
class QueuedModulePopupsTest : public ModuleTest {
protected:
    // The presenters capture locals of the test body by reference, so they must not outlive it.
    // The queue is cleared first, then each handler loses its presenter and its instance before
    // the base fixture is taken down.
    void TearDown() override {
        queue.clearAllTasks();
        BonusGameWheelSpinHandler::setLayerPresenter(nullptr);
        BonusGameWheelSpinHandler::destroyInstance();
        ConsecutiveXDayBonusHandler::setDialogPresenter(nullptr);
        ConsecutiveXDayBonusHandler::destroyInstance();
        ModuleTest::TearDown();
    }

    // The progress manager is built from the settings, so the settings must stay declared above
    // it.
    GameScreen screen;
    GameSettingsManager settings{std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json"};
    PlayerProgressManager progress{settings, std::make_shared<NoStorage>(), false};
    PopUpQue queue;
    int probesOpened = 0;
};

TEST_F(QueuedModulePopupsTest, WheelPrizeIsCreditedAndRestartsTheTimerOnlyWhenWon) {
    BonusGameWheelSpinHandler::CompletionCallback complete;
    engine::Node* shownOn = nullptr;
    // Returning true tells the handler that the wheel is showing; the answer comes later, when the
    // test calls the stored callback.
    BonusGameWheelSpinHandler::setLayerPresenter(
        [&](engine::Node* parent, engine::Node*, int, const modules::WheelSpinPlan&,
            BonusGameWheelSpinHandler::CompletionCallback done) {
            shownOn = parent;
            complete = std::move(done);
            return true;
        });
    LocalNotificationHandler::destroyInstance();
    BonusGameWheelSpinHandler::initializeBonusGame();
    BonusGameWheelSpinHandler& wheel = *BonusGameWheelSpinHandler::getInstance();
    const long long before = progress.getCurrentCredits();
    auto button = engine::Node::create();

    queue.addTask(std::make_shared<WheelSpinPopupLink>(progress, button.get()));
    queue.addTask(std::make_shared<ProbeTask>(probesOpened));
    // Set only if the presenter ran, so this also proves that adding the task to the idle queue
    // opened the wheel at once.
    ASSERT_TRUE(complete);
    EXPECT_EQ(shownOn, screen.popupLayer);
    EXPECT_EQ(probesOpened, 0) << "the queue waits while the wheel shows";
    // One answer does three things: it adds the 5000 prize, stamps the spin time with the current
    // time and lets the probe have its turn.
    complete(5000);
    EXPECT_EQ(progress.getCurrentCredits(), before + 5000);
    EXPECT_EQ(wheel.getWheelPreSpinTime(), m_now);
    EXPECT_EQ(probesOpened, 1);

    // No wheel can be shown: answered 0, no coins, and the wheel stays ready.
    queue.clearAllTasks();
    m_now += DAY;
    BonusGameWheelSpinHandler::setLayerPresenter(nullptr);
    queue.addTask(std::make_shared<WheelSpinPopupLink>(progress, button.get()));
    EXPECT_EQ(progress.getCurrentCredits(), before + 5000);
    // The clock has moved on by one day, so m_now - DAY is still the moment of the win above: an
    // unshown wheel does not stamp a new spin.
    EXPECT_EQ(wheel.getWheelPreSpinTime(), m_now - DAY);
    EXPECT_FALSE(queue.isShowing());
}

// Both rewards are answered with the same amount, 2500, so the difference in credits can come only
// from the reward type: 0 for gems, 2500 for coins.
TEST_F(QueuedModulePopupsTest, DailyBonusCreditsCoinsButNotGems) {
    ConsecutiveXDayBonusHandler::CompletionCallback complete;
    ConsecutiveXDayBonusHandler::setDialogPresenter(
        [&](engine::Node*, const ConsecutiveDayMap&, int,
            ConsecutiveXDayBonusHandler::CompletionCallback done) {
            complete = std::move(done);
            return true;
        });
    const std::pair<ConsecutiveDayReward, long long> cases[] = {
        {CONSECUTIVE_DAY_REWARD_GEMS, 0}, {CONSECUTIVE_DAY_REWARD_COINS, 2500}};
    for (const auto& [reward, credited] : cases) {
        SCOPED_TRACE(static_cast<int>(reward));
        // Emptied for each round, so the assertion below proves that this round's dialog was
        // presented and not the last one's.
        complete = nullptr;
        ConsecutiveXDayBonusHandler::destroyInstance();
        LocalNotificationHandler::destroyInstance();
        m_now += DAY;  // the next day: a bonus is offered again
        // The handler is rebuilt after the clock has moved, so it starts out on the new day.
        ConsecutiveXDayBonusHandler::initialize();
        const long long before = progress.getCurrentCredits();
        queue.addTask(std::make_shared<DailyBonusPopupLink>(progress));
        ASSERT_TRUE(complete);
        complete(2500, reward, false);
        EXPECT_EQ(progress.getCurrentCredits() - before, credited);
        // The answer also ends the task. With nothing behind it the queue is idle, and the next
        // round's task can start at once.
        EXPECT_FALSE(queue.isShowing());
    }
}

// The event carries its name as a pointer to a std::string. The listener copies the string, so the
// list does not depend on what the pointer refers to after the event.
TEST_F(QueuedModulePopupsTest, PlacementEndPostsItsName) {
    std::vector<std::string> ended;
    screen.director.getEventDispatcher().addCustomEventListener(
        events::ON_PLACEMENT_ENDED,
        [&](engine::EventCustom& event) {
            ended.push_back(*static_cast<std::string*>(event.getUserData()));
        },
        1);
    // Not configured: the placement is over at once.
    queue.addTask(std::make_shared<PlacementPopupLink>("onLoad"));
    queue.addTask(std::make_shared<ProbeTask>(probesOpened));
    EXPECT_EQ(ended, std::vector<std::string>{"onLoad"});
    // The placement ended within its own turn, so the probe ran without any answer from the test.
    EXPECT_EQ(probesOpened, 1);
}

}  // namespace
