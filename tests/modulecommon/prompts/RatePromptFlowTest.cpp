/*
 * Drives the rate dialog as a small state machine, without any popup on screen. It starts at the
 * ask stage, moves to rate or feedback, and ends with one (type, coins) answer to the callback.
 * Rating, feedback and the black-hat buttons answer through delayed work, so those tests call
 * `runDelayed()` first.
 */
#include "game/modulecommon/RatePromptFlow.h"

#include "host/RateService.h"
#include "tests/modulecommon/prompts/PromptTestFixture.h"

namespace {

class RatePromptFlowTest : public PromptTest {
protected:
    void TearDown() override {
        RateModule::destroyInstance();
        PromptTest::TearDown();
    }

    RateModule::CloseCallback record() {
        return [this](int type, int coins) { m_closes.emplace_back(type, coins); };
    }

    // Needs the desktop host that `SetUp` starts, since the service found is used without a check.
    // Each test has a new host, so the count starts from zero.
    int feedbackRequests() {
        return dynamic_cast<host::RateService*>(m_host->findService(RateModule::RECEIVER_NAME))
            ->getFeedbackRequests();
    }

    std::vector<std::pair<int, int>> m_closes;
};

using Closes = std::vector<std::pair<int, int>>;

TEST_F(RatePromptFlowTest, YesThenItsButtonRatesAndClosesASecondLater) {
    RatePromptFlow flow(false, record());
    flow.yes();
    EXPECT_EQ(flow.getStage(), RatePromptFlow::STAGE_RATE);
    flow.confirm();
    flow.confirm();  // a second tap on a popup that is going away
    EXPECT_EQ(flow.getStage(), RatePromptFlow::STAGE_ENDED);
    EXPECT_TRUE(m_store->getBoolForKey("bIsRateDone", false));
    // The second `confirm()` met an ended flow, so the page was opened once and one close follows.
    EXPECT_EQ(m_opened.size(), 1u);
    EXPECT_TRUE(m_closes.empty());
    runDelayed();
    EXPECT_EQ(m_closes, (Closes{{1, 0}}));
}

TEST_F(RatePromptFlowTest, NoThenItsButtonSendsFeedback) {
    RatePromptFlow flow(false, record());
    flow.cancel();  // the ask popup's cancel is its no
    EXPECT_EQ(flow.getStage(), RatePromptFlow::STAGE_FEEDBACK);
    flow.confirm();
    EXPECT_EQ(feedbackRequests(), 1);
    EXPECT_FALSE(m_store->getBoolForKey("bIsRateDone", false));
    runDelayed();
    EXPECT_EQ(m_closes, (Closes{{1, 0}}));
}

TEST_F(RatePromptFlowTest, CancelOfALaterStageClosesAndTheCloseButtonPutsOff) {
    RatePromptFlow cancelled(false, record());
    cancelled.yes();
    cancelled.cancel();
    EXPECT_EQ(m_closes, (Closes{{1, 0}}));
    // Cancel on the rate stage reports a close but stores no time, so it starts no wait. Only the
    // close button below does that.
    EXPECT_FALSE(m_store->hasKey("Rate_Time_"));

    m_now += 500;
    RatePromptFlow closed(false, record());
    closed.close();
    // The flow has already ended by `close()`, so this adds no third pair.
    closed.cancel();
    EXPECT_EQ(m_closes, (Closes{{1, 0}, {1, 0}}));
    EXPECT_EQ(m_store->getIntegerForKey("Rate_Time_", 0), START + 500);
}

TEST_F(RatePromptFlowTest, BlackHatPaysOnlyForItsRateButton) {
    RatePromptFlow rated(true, record());
    rated.yes();  // not a black-hat button
    EXPECT_EQ(rated.getStage(), RatePromptFlow::STAGE_ASK);
    rated.blackHatButton(2);
    runDelayed();
    RatePromptFlow declined(true, record());
    declined.blackHatButton(1);
    // Declining ended the flow, so the paying button does nothing now and the answer stays {1, 0}.
    declined.blackHatButton(2);
    runDelayed();
    EXPECT_EQ(m_closes, (Closes{{2, 100000}, {1, 0}}));
}

}  // namespace
