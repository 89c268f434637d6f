/*
 * Walks the rate prompt through its stages by tapping the buttons of whichever box is on screen. A
 * RatePopup sits on the popup layer and shows one stage popup at a time: the question first, then
 * thanks or regret, or a single offer in the black hat form. Each run ends in a close callback
 * with a type and a coin amount, which record() collects in m_closes. The tests compare that list
 * with the stored flags, the feedback mails and an empty layer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/modulecommon/RateModule.h"
#include "game/popup/GameModeLimitedTimePopup.h"
#include "game/popup/NormalPopup.h"
#include "game/popup/RatePopup.h"
#include "host/RateService.h"
#include "tests/prompts/PromptScreenFixture.h"

namespace {

class RatePopupTest : public PromptScreenTest {
protected:
    void SetUp() override {
        PromptScreenTest::SetUp();
        cacheClass("M_Rate.plist", {row({{"Platform", engine::Value("all")},
                                         {"Session", engine::Value(1)},
                                         {"DaysWait", engine::Value(2)},
                                         {"Blackhat", engine::Value(false)}})});
        // The static flags are set back before initialize, so the module starts as in a fresh run
        // whatever the previous test did to them.
        RateModule::destroyInstance();
        RateUtils::isRatePopupScheduled = true;
        RateUtils::isBlackHatEnabled = false;
        RateModule::initialize();
    }
    // The presenter, the instance and the flags are static, so they are reset here while the base
    // fixture is still up.
    void TearDown() override {
        RateModule::setPopupPresenter(nullptr);
        RateModule::destroyInstance();
        RateUtils::isRatePopupScheduled = true;
        RateUtils::isBlackHatEnabled = false;
        PromptScreenTest::TearDown();
    }

    RatePopup* shown() const {
        for (const auto& child : screen.popupLayer->getChildren()) {
            if (auto* popup = dynamic_cast<RatePopup*>(child.get())) {
                return popup;
            }
        }
        return nullptr;
    }
    // Null when no prompt is shown, and also when its stage is not a NormalPopup, as with the
    // black hat offer.
    NormalPopup* box() const {
        RatePopup* popup = shown();
        return popup ? dynamic_cast<NormalPopup*>(popup->getStagePopup()) : nullptr;
    }
    static std::string titleOf(NormalPopup* popup) {
        auto* title =
            popup ? popup->getDescendantByName<engine::Text>("common_popup_title") : nullptr;
        return title ? title->getString() : "";
    }
    // This is a running total kept by the host's service, so a test has to compare two readings
    // rather than expect a fixed number.
    int feedbackMails() {
        return dynamic_cast<host::RateService*>(m_host->findService(RateModule::RECEIVER_NAME))
            ->getFeedbackRequests();
    }

    std::vector<std::pair<int, int>> m_closes;
    // The callback writes into this fixture, so it may only be called while the test is alive. It
    // appends instead of overwriting, which makes a double close visible.
    RateModule::CloseCallback record() {
        return [this](int type, int coins) { m_closes.emplace_back(type, coins); };
    }
};

using Tap = std::function<engine::Button*(NormalPopup&)>;
// Each Tap picks its button from the box it is given at the moment of the tap, since the box of
// the next stage does not exist yet when the cases are set up.
const Tap YES = [](NormalPopup& p) { return p.getYesButton(); };
const Tap NO = [](NormalPopup& p) { return p.getNoButton(); };
const Tap OK = [](NormalPopup& p) { return p.getOkButton(); };
const Tap CROSS = [](NormalPopup& p) { return p.getCloseButton(); };

TEST_F(RatePopupTest, EveryPathThroughTheStagesEndsOnceAsTheRulesSay) {
    struct Case {
        std::string name;
        std::vector<Tap> taps;
        std::vector<std::string> titles;  // the box before each tap
        bool rated;
        int mails;
        bool putOff;
    };
    // Taps and titles run in parallel, so each case needs as many titles as taps. Only the cross
    // puts the prompt off: an answer followed through with OK ends in a rating or a mail, and
    // leaving at either stage stores the time.
    const std::vector<Case> cases = {
        {"yes then rate", {YES, OK}, {"Enjoying the Game?", "Thank You!"}, true, 0, false},
        {"no then feedback", {NO, OK}, {"Enjoying the Game?", "We Are Sorry"}, false, 1, false},
        {"cross on the ask", {CROSS}, {"Enjoying the Game?"}, false, 0, true},
        {"yes then cross", {YES, CROSS}, {"Enjoying the Game?", "Thank You!"}, false, 0, true},
        {"no then cross", {NO, CROSS}, {"Enjoying the Game?", "We Are Sorry"}, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_closes.clear();
        m_opened.clear();
        // The cases share one store, so the flag and the time written by the previous case are put
        // back to their starting values.
        m_store->setBoolForKey("bIsRateDone", false);
        m_store->setIntegerForKey("Rate_Time_", 0);
        const int mailsBefore = feedbackMails();
        // Moving the clock gives each case its own time, so the value checked below must have been
        // written in this round.
        ++m_now;
        ASSERT_TRUE(RatePopup::present(screen.popupLayer, false, record()));
        for (std::size_t i = 0; i < c.taps.size(); ++i) {
            // The box is fetched again in each step because a tap may have replaced the stage
            // popup.
            ASSERT_TRUE(box());
            EXPECT_EQ(titleOf(box()), c.titles[i]);
            EXPECT_TRUE(m_closes.empty()) << "closed before its last button";
            screen.tapNode(c.taps[i](*box()));
        }
        // Queued work is run before the delayed calls, and the frame after them lets the closed
        // prompt leave the layer.
        m_queue.drain();
        runDelayed();  // the 1 s after a rating or a feedback mail
        screen.frames(1);
        // All five paths report the same thing, one close of type 1 with no coins, whether or not
        // the player rated.
        EXPECT_EQ(m_closes, (std::vector<std::pair<int, int>>{{1, 0}}));
        EXPECT_EQ(m_store->getBoolForKey("bIsRateDone", false), c.rated);
        EXPECT_EQ(m_opened.size(), c.rated ? 1u : 0u);
        EXPECT_EQ(feedbackMails() - mailsBefore, c.mails);
        // The expected 0 is the value stored before the prompt was opened, so rating and feedback
        // must leave it untouched.
        EXPECT_EQ(m_store->getIntegerForKey("Rate_Time_", 0), c.putOff ? m_now : 0);
        EXPECT_EQ(shown(), nullptr) << "the prompt leaves the screen";
        EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
    }
}

TEST_F(RatePopupTest, DueRatePromptShowsThroughTheModuleAndTheBackKeyPutsItOff) {
    RateModule& module = *RateModule::getInstance();
    ASSERT_TRUE(module.isRatePromptDue());
    // This goes through the presenter that the base fixture installed, not straight to
    // RatePopup::present as in the test above.
    module.showRatePopup(screen.popupLayer, record());
    ASSERT_TRUE(box());
    screen.frames(2);
    expectLooksLikeReference(screen.draw(), "rate_ask", 0.02);
    EXPECT_FALSE(module.isRatePromptDue()) << "one prompt per run";
    EXPECT_TRUE(m_store->getBoolForKey("bHasRatePopupDisplayed", false));
    screen.backKey();
    screen.frames(1);
    EXPECT_EQ(m_closes, (std::vector<std::pair<int, int>>{{1, 0}}));
    // The back key acts like the cross: the current time is stored and the prompt counts as put
    // off.
    EXPECT_EQ(m_store->getIntegerForKey("Rate_Time_", 0), m_now);
    EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);

    // Not due any more: answered at once, nothing shown.
    module.showRatePopup(screen.popupLayer, record());
    // The callback still runs for a prompt that is not due, so a caller waiting for it can go on.
    EXPECT_EQ(m_closes.size(), 2u);
    EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
}

TEST_F(RatePopupTest, BlackHatOfferRewardsOnlyItsRateButton) {
    for (const bool rate : {true, false}) {
        SCOPED_TRACE(rate ? "rate" : "close");
        m_closes.clear();
        ASSERT_TRUE(RatePopup::present(screen.popupLayer, true, record()));
        // In this form the stage is a limited time offer instead of a message box, so box() would
        // give null here.
        auto* offer = dynamic_cast<GameModeLimitedTimePopup*>(shown()->getStagePopup());
        ASSERT_TRUE(offer);
        if (rate) {
            screen.frames(2);
            expectLooksLikeReference(screen.draw(), "rate_blackhat", 0.02);
        }
        screen.tapNode(rate ? offer->getActionButton() : offer->getCloseButton());
        runDelayed();
        screen.frames(1);
        // The rate button reports type 2 with 100000 coins; closing the offer reports type 1 with
        // none, the same as the ordinary prompt.
        const std::pair<int, int> expected =
            rate ? std::make_pair(2, 100000) : std::make_pair(1, 0);
        EXPECT_EQ(m_closes, (std::vector<std::pair<int, int>>{expected}));
        EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
    }
}

TEST_F(RatePopupTest, MissingTextsShowTheEnglishDefaultAndNameTheKey) {
    // The texts are dropped after the fixture is set up, so the title below can only come from the
    // default built into the code.
    LocalizationHandler::clear();
    ASSERT_TRUE(RatePopup::present(screen.popupLayer, false, record()));
    EXPECT_EQ(titleOf(box()), "Enjoying the Game?");
    EXPECT_TRUE(logged("\"rate_title\""));
}

TEST_F(RatePopupTest, WithoutAParentThePromptClosesAtOnce) {
    RateModule::getInstance()->showRatePopup(nullptr, record());
    // With nowhere to show the prompt, the callback gets the same values as for a closed one, and
    // the log tells why nothing appeared.
    EXPECT_EQ(m_closes, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_TRUE(logged("no popup can be shown"));
}

}  // namespace
