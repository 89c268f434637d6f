/*
 * Follows a share from the prompt through the host and back to the caller. `showSharePopup` takes
 * the callback, `share()` announces a background task and calls the host, and the host's answer
 * arrives when the queue is drained. A rewarded share then pays at once, while an unrewarded one
 * first shows a success popup and waits for `confirmShared()`. Either way the callback gets
 * (coins, reward), and a completed share stores the time from which "DaysWait" counts.
 */
#include "game/modulecommon/XPlatformShareHandler.h"

#include "engine/events/EventDispatcher.h"
#include "game/events/CustomEvents.h"
#include "host/ShareService.h"
#include "tests/modulecommon/prompts/PromptTestFixture.h"

namespace {

class ShareTest : public PromptTest {
protected:
    void TearDown() override {
        XPlatformShareHandler::setPresenters(nullptr, nullptr);
        XPlatformShareHandler::destroyInstance();
        PromptTest::TearDown();
    }

    // The "all" row carries wrong values on purpose: taking it instead of the "Amazon" row would
    // change the wait, the reward and the shared address that the tests compare.
    XPlatformShareHandler& start(bool rewarded, int daysWait = 1) {
        cacheClass("M_XPlatformShare.plist",
                   {row({{"Platform", engine::Value("all")},
                         {"DaysWait", engine::Value(30)},
                         {"Value", engine::Value(1)},
                         {"Rewarded", engine::Value(false)},
                         {"Reward", engine::Value("nothing")},
                         {"ShareURL", engine::Value("https://wrong.example")}}),
                    row({{"Platform", engine::Value("Amazon")},
                         {"DaysWait", engine::Value(daysWait)},
                         {"Value", engine::Value(100000)},
                         {"Rewarded", engine::Value(rewarded)},
                         {"Reward", engine::Value("Coins")},
                         {"ShareURL", engine::Value("https://slots.example/share")}})});
        XPlatformShareHandler::destroyInstance();
        // The old instance and its callback group on the bridge both go before the new instance is
        // initialized, so no callback from an earlier start is left to answer.
        m_bridge.removeCallbackGroup(XPlatformShareHandler::CALLBACK_GROUP);
        XPlatformShareHandler::initialize(&m_dispatcher);
        XPlatformShareHandler::setPresenters(
            [this](engine::Node*, bool rewarded) {
                m_prompts.push_back(rewarded);
                return true;
            },
            [this](engine::Node*) {
                ++m_successes;
                return true;
            });
        m_dispatcher.addCustomEventListener(
            events::X_SHARE_MANAGED_BACKGROUND_TASK_STARTED,
            [this](engine::EventCustom&) { ++m_backgroundTasks; }, 1);
        return *XPlatformShareHandler::getInstance();
    }

    XPlatformShareHandler::ShareCallback record() {
        return
            [this](int coins, const std::string& reward) { m_results.emplace_back(coins, reward); };
    }

    // The service belongs to the current host, so after another `startHost` it has to be looked up
    // again.
    host::ShareService& shareService() {
        return *dynamic_cast<host::ShareService*>(
            m_host->findService(XPlatformShareHandler::RECEIVER_NAME));
    }

    engine::EventDispatcher m_dispatcher;
    std::vector<bool> m_prompts;
    int m_successes = 0;
    int m_backgroundTasks = 0;
    std::vector<std::pair<int, std::string>> m_results;
};

TEST_F(ShareTest, RewardedShareThroughTheHostPaysAndStartsTheWait) {
    auto& share = start(true);
    // The amount is the row's "Value" of 100000, written with a thousands separator.
    EXPECT_EQ(share.getRewardedPromptText(),
              "Share the App with your friends to receive \n100,000 Coins!");
    share.showSharePopup(nullptr, record());
    ASSERT_EQ(m_prompts, (std::vector<bool>{true}));
    share.share();
    EXPECT_EQ(m_backgroundTasks, 1);
    EXPECT_EQ(shareService().getSharedUrls(),
              (std::vector<std::string>{"https://slots.example/share"}));
    // The host has been called, but its answer is still queued, so nothing has been paid.
    EXPECT_TRUE(m_results.empty());
    m_queue.drain();  // the host's answer
    EXPECT_EQ(m_results, (std::vector<std::pair<int, std::string>>{{100000, "Coins"}}));
    EXPECT_EQ(m_store->getIntegerForKey("XPlatformShare_Time_", 0), START);

    // "DaysWait" 1 right after: answered (0, "") without showing anything.
    m_results.clear();
    m_now += 3600;
    share.showSharePopup(nullptr, record());
    EXPECT_EQ(m_prompts.size(), 1u);
    EXPECT_EQ(m_results, (std::vector<std::pair<int, std::string>>{{0, ""}}));
    // The wait of one day ends exactly 86400 seconds after the stored time, not a second later.
    m_now = START + 86400;
    EXPECT_TRUE(share.isShareEnabled());
}

TEST_F(ShareTest, UnrewardedShareIsConfirmedByItsSuccessPopup) {
    auto& share = start(false);
    share.showSharePopup(nullptr, record());
    share.share();
    m_queue.drain();
    EXPECT_EQ(m_successes, 1);
    // The host's success alone neither answers the caller nor starts the wait; both happen when
    // the player confirms the popup. The row's 100000 is not paid, because "Rewarded" is false.
    EXPECT_TRUE(m_results.empty());
    EXPECT_FALSE(m_store->hasKey("XPlatformShare_Time_"));
    share.confirmShared();
    EXPECT_EQ(m_results, (std::vector<std::pair<int, std::string>>{{0, ""}}));
    EXPECT_TRUE(m_store->hasKey("XPlatformShare_Time_"));
}

TEST_F(ShareTest, ShareNotDoneOrAnsweredWithoutItsFlagPaysNothing) {
    // Comes before `start()` so that the module talks to the host that will refuse.
    startHost({{"DESKTOP_SHARE_DONE", "false"}});
    auto& share = start(true);
    share.showSharePopup(nullptr, record());
    share.share();
    m_queue.drain();
    EXPECT_EQ(m_results, (std::vector<std::pair<int, std::string>>{{0, ""}}));

    m_results.clear();
    share.showSharePopup(nullptr, record());
    // Calls the callback directly with an empty map, as if the host had left its flag out. That
    // counts as not shared, and the log line names the missing key.
    m_bridge.invokeCallback("sharingCompleteCallback", engine::Value(engine::ValueMap{}));
    EXPECT_EQ(m_results, (std::vector<std::pair<int, std::string>>{{0, ""}}));
    EXPECT_FALSE(m_store->hasKey("XPlatformShare_Time_"));
    // An assertion rather than an expectation, because `back()` on an empty vector is undefined.
    ASSERT_FALSE(m_log.empty());
    EXPECT_NE(m_log.back().find("isShareDone"), std::string::npos);
}

TEST_F(ShareTest, DeclinedPromptAnswersNothingShared) {
    auto& share = start(true);
    share.showSharePopup(nullptr, record());
    share.decline();
    EXPECT_EQ(m_results, (std::vector<std::pair<int, std::string>>{{0, ""}}));
    // A late host answer reaches nobody.
    m_bridge.invokeCallback("sharingCompleteCallback",
                            engine::Value(engine::ValueMap{{"isShareDone", engine::Value(true)}}));
    // Declining used up the callback, so even an answer of true adds no second result and pays
    // nothing.
    EXPECT_EQ(m_results.size(), 1u);
}

}  // namespace
