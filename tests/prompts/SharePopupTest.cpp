/*
 * Takes the share prompt from the handler's call, through the popup it puts on the popup layer, to
 * the result callback. start() caches a one-row config and rebuilds the handler; a test then opens
 * the prompt with record() as its callback, taps or backs out, and reads m_results, the layer and
 * the store. The host's answer waits in m_queue, so a tapped share is unfinished until that queue
 * is drained.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/sprites/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/modulecommon/XPlatformShareHandler.h"
#include "game/popup/ExcitingPopup.h"
#include "game/popup/NormalPopup.h"
#include "host/ShareService.h"
#include "tests/prompts/PromptScreenFixture.h"

namespace {

class SharePopupTest : public PromptScreenTest {
protected:
    // The presenters and the instance are reached through static calls and would carry over into
    // the next test. They go before the base fixture takes down what it owns.
    void TearDown() override {
        XPlatformShareHandler::setPresenters(nullptr, nullptr);
        XPlatformShareHandler::destroyInstance();
        PromptScreenTest::TearDown();
    }

    // Can be called more than once in a test: the old instance and its callback group on the
    // bridge go before the new handler is initialized, so it starts without the earlier one's
    // state. The row has to be cached before that.
    XPlatformShareHandler& start(bool rewarded) {
        cacheClass("M_XPlatformShare.plist",
                   {row({{"Platform", engine::Value("all")},
                         {"DaysWait", engine::Value(1)},
                         {"Value", engine::Value(100000)},
                         {"Rewarded", engine::Value(rewarded)},
                         {"Reward", engine::Value("Coins")},
                         {"ShareURL", engine::Value("https://slots.example/share")}})});
        XPlatformShareHandler::destroyInstance();
        m_bridge.removeCallbackGroup(XPlatformShareHandler::CALLBACK_GROUP);
        XPlatformShareHandler::initialize(&screen.director.getEventDispatcher());
        return *XPlatformShareHandler::getInstance();
    }

    // Looks at the last child alone. An empty layer and a last popup of another type both give
    // null, so the caller's assertion covers either case.
    template <class Popup>
    Popup* shown() const {
        const auto& children = screen.popupLayer->getChildren();
        return children.empty() ? nullptr : dynamic_cast<Popup*>(children.back().get());
    }
    // A missing popup or label gives an empty string, so a comparison with a real title fails
    // instead of crashing.
    static std::string textOf(engine::Node* popup, const char* name) {
        auto* text = popup ? popup->getDescendantByName<engine::Text>(name) : nullptr;
        return text ? text->getString() : "";
    }
    host::ShareService& shareService() {
        return *dynamic_cast<host::ShareService*>(
            m_host->findService(XPlatformShareHandler::RECEIVER_NAME));
    }

    // One entry for each answer, so the size tells how often the handler called back and the
    // entries tell with what.
    std::vector<std::pair<int, std::string>> m_results;
    XPlatformShareHandler::ShareCallback record() {
        return
            [this](int coins, const std::string& reward) { m_results.emplace_back(coins, reward); };
    }
};

TEST_F(SharePopupTest, RewardedShareTappedThroughPaysOnTheHostsAnswer) {
    XPlatformShareHandler& share = start(true);
    int* started = screen.countEvent("X_SHARE_MANAGED_BACKGROUND_TASK_STARTED");
    share.showSharePopup(screen.popupLayer, record());
    auto* popup = shown<ExcitingPopup>();
    ASSERT_TRUE(popup);
    EXPECT_EQ(screen.popupLayer->getChildrenCount(), 1u);
    ASSERT_TRUE(popup->getTitlePicture());
    // Dividing the two scales cancels the picture's overall size and leaves its stretch: 1.3 times
    // as much in height as in width.
    EXPECT_FLOAT_EQ(popup->getTitlePicture()->getScaleY() / popup->getTitlePicture()->getScaleX(),
                    1.3f);
    // The config's 100000 and "Coins" end up in the text with a thousands separator. The space
    // before the line break belongs to the expected string.
    EXPECT_EQ(popup->getDescriptionString(),
              "Share the App with your friends to receive \n100,000 Coins!");
    screen.frames(2);
    expectLooksLikeReference(screen.draw(), "share_rewarded", 0.03);
    screen.tapNode(popup->getYesButton());
    EXPECT_EQ(*started, 1);
    EXPECT_EQ(shareService().getSharedUrls(),
              (std::vector<std::string>{"https://slots.example/share"}));
    // The tap closes the popup and hands over the link at once; the reward waits until the queue
    // is drained.
    EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
    EXPECT_TRUE(m_results.empty()) << "nothing before the host answers";
    m_queue.drain();
    EXPECT_EQ(m_results, (std::vector<std::pair<int, std::string>>{{100000, "Coins"}}));
    EXPECT_EQ(m_store->getIntegerForKey("XPlatformShare_Time_", 0), START);

    // Right after, within its day: answered at once, nothing shown.
    share.showSharePopup(screen.popupLayer, record());
    // One answer from the share above and one from this call make 2. What the second answer holds
    // is not checked here.
    EXPECT_EQ(m_results.size(), 2u);
    EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
}

// Both boxes are NormalPopups, so the titles tell the prompt from the success box.
TEST_F(SharePopupTest, PlainShareIsConfirmedByTheSuccessBox) {
    XPlatformShareHandler& share = start(false);
    share.showSharePopup(screen.popupLayer, record());
    auto* prompt = shown<NormalPopup>();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(textOf(prompt, "common_popup_title"), "Sharing is Caring!");
    screen.tapNode(prompt->getYesButton());
    m_queue.drain();
    auto* success = shown<NormalPopup>();
    ASSERT_TRUE(success);
    EXPECT_EQ(textOf(success, "common_popup_title"), "Success!");
    // The host has answered by now, yet the callback and the stored time still wait for the OK
    // tap.
    EXPECT_TRUE(m_results.empty());
    EXPECT_FALSE(m_store->hasKey("XPlatformShare_Time_"));
    screen.tapNode(success->getOkButton());
    // An unrewarded share reports 0 coins and no reward name, the same result as a prompt that was
    // closed.
    EXPECT_EQ(m_results, (std::vector<std::pair<int, std::string>>{{0, ""}}));
    EXPECT_TRUE(m_store->hasKey("XPlatformShare_Time_"));
    EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
}

TEST_F(SharePopupTest, ClosedOrBackedOutPromptSharesNothing) {
    // Both ways out run in one test, so the results are cleared and the handler rebuilt for each
    // round.
    for (const bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "close");
        m_results.clear();
        XPlatformShareHandler& share = start(true);
        share.showSharePopup(screen.popupLayer, record());
        auto* popup = shown<ExcitingPopup>();
        ASSERT_TRUE(popup);
        if (backKey) {
            screen.backKey();
        } else {
            screen.tapNode(popup->getNoButton());
        }
        // Backing out is answered directly; m_queue is not drained, because the host was not
        // asked.
        EXPECT_EQ(m_results, (std::vector<std::pair<int, std::string>>{{0, ""}}));
        EXPECT_TRUE(shareService().getSharedUrls().empty());
        EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
    }
}

}  // namespace
