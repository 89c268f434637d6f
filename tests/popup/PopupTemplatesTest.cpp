/*
 * Exercises the popup templates on a simulated screen, from their factories to the moment they
 * leave the popup layer. Normal and exciting popups report a button to a receiver object, while
 * the game mode and limited time templates call a function given at creation. The tests add a
 * popup to the layer, drive it by touches, the back key or frames, then check which call arrived
 * and that the popup lost its parent. Listeners placed underneath show whether input leaks
 * through. One test compares the drawing with a stored picture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/popup/ExcitingPopup.h"
#include "game/popup/GameModeLimitedTimePopup.h"
#include "game/popup/IPopupCallback.h"
#include "game/popup/NormalPopup.h"
#include "game/popup/TemplatePopup.h"
#include "tests/hud/ScreenTestSupport.h"

namespace {

// Logs each call as a word in the order received, so a test can compare the whole vector and catch
// a second or wrong call as well as a missing one.
struct RecordingReceiver : IPopupCallback {
    void onOkButtonPressed(engine::Node*) override { calls.push_back("ok"); }
    void onCancelButtonPressed(engine::Node*) override { calls.push_back("cancel"); }
    void onCloseButtonPressed(engine::Node*) override { calls.push_back("close"); }
    std::vector<std::string> calls;
};

enum class Kind { Info, Single, SingleCancelable, Double, DoubleCancelable };

engine::RefPtr<NormalPopup> makeNormal(Kind kind) {
    switch (kind) {
        case Kind::Info:
            return NormalPopup::createInfoPopup("Title", "Text");
        case Kind::Single:
            return NormalPopup::createSingleButtonPopup("Title", "Text", "Fine", false);
        case Kind::SingleCancelable:
            return NormalPopup::createSingleButtonPopup("Title", "Text", "Fine", true);
        case Kind::Double:
            return NormalPopup::createDoubleButtonPopup("Title", "Text", "Yes", "No", false);
        case Kind::DoubleCancelable:
            return NormalPopup::createDoubleButtonPopup("Title", "Text", "Yes", "No", true);
    }
    // Every enumerator returns inside the switch, so this is reached only by a value outside the
    // enumeration.
    return nullptr;
}

// Builds a string in the fixed order ok, yes, no, close, with a space after each name, so
// SingleCancelable gives "ok close ". A null button and a hidden one both count as not shown.
std::string visibleButtons(const NormalPopup& popup) {
    std::string shown;
    const std::pair<const char*, engine::Button*> buttons[] = {{"ok ", popup.getOkButton()},
                                                               {"yes ", popup.getYesButton()},
                                                               {"no ", popup.getNoButton()},
                                                               {"close ", popup.getCloseButton()}};
    for (const auto& [name, button] : buttons) {
        if (button && button->isVisible()) {
            shown += name;
        }
    }
    return shown;
}

class PopupTemplatesTest : public ::testing::Test {
protected:
    GameScreen screen;
};

TEST_F(PopupTemplatesTest, EachFactoryShowsOnlyItsButtons) {
    // The expected strings keep the trailing space that visibleButtons() adds.
    const std::pair<Kind, std::string> cases[] = {{Kind::Info, "close "},
                                                  {Kind::Single, "ok "},
                                                  {Kind::SingleCancelable, "ok close "},
                                                  {Kind::Double, "yes no "},
                                                  {Kind::DoubleCancelable, "yes no close "}};
    for (const auto& [kind, expected] : cases) {
        engine::RefPtr<NormalPopup> popup = makeNormal(kind);
        ASSERT_TRUE(popup);
        EXPECT_EQ(visibleButtons(*popup), expected) << static_cast<int>(kind);
    }
    // All four texts differ, so a caption placed on the wrong label would be noticed: "Buy"
    // belongs to yes and "Later" to no.
    engine::RefPtr<NormalPopup> popup =
        NormalPopup::createDoubleButtonPopup("Low on coins", "Buy some?", "Buy", "Later", false);
    auto* title = popup->getDescendantByName<engine::Text>("common_popup_title");
    auto* yes = popup->getDescendantByName<engine::Text>("btn_yes_text");
    auto* no = popup->getDescendantByName<engine::Text>("btn_no_text");
    ASSERT_TRUE(title && yes && no);
    EXPECT_EQ(title->getString(), "Low on coins");
    EXPECT_EQ(yes->getString(), "Buy");
    EXPECT_EQ(no->getString(), "Later");
}

TEST_F(PopupTemplatesTest, ATouchedButtonReachesTheReceiverAndThePopupGoes) {
    struct Case {
        Kind kind;
        // A function picks the button because the popup it belongs to is only created inside the
        // loop.
        std::function<engine::Button*(NormalPopup&)> button;
        std::string call;
    };
    // The yes button reports as "ok" and the no button as "cancel"; the receiver has no separate
    // calls for them.
    const std::vector<Case> cases = {
        {Kind::Single, [](NormalPopup& p) { return p.getOkButton(); }, "ok"},
        {Kind::Double, [](NormalPopup& p) { return p.getYesButton(); }, "ok"},
        {Kind::Double, [](NormalPopup& p) { return p.getNoButton(); }, "cancel"},
        {Kind::DoubleCancelable, [](NormalPopup& p) { return p.getCloseButton(); }, "close"},
        {Kind::Info, [](NormalPopup& p) { return p.getCloseButton(); }, "close"},
    };
    for (const Case& c : cases) {
        // Declared before the popup, so it is destroyed after it and the delegate pointer stays
        // valid for the popup's whole life.
        RecordingReceiver receiver;
        engine::RefPtr<NormalPopup> popup = makeNormal(c.kind);
        popup->setDelegate(&receiver);
        screen.popupLayer->addChild(popup);
        // The position is taken once, while the popup is still on the layer, and serves both the
        // press and the release.
        const engine::Vec2 at = GameScreen::centreOf(c.button(*popup));
        screen.press(at);
        EXPECT_TRUE(receiver.calls.empty()) << "nothing before the touch ends";
        screen.release(at);
        EXPECT_EQ(receiver.calls, std::vector<std::string>{c.call}) << c.call;
        // The local reference keeps the popup alive after the layer drops it, so its parent can be
        // read here.
        EXPECT_EQ(popup->getParent(), nullptr) << c.call;
        EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
    }
}

TEST_F(PopupTemplatesTest, WithoutAReceiverAButtonStillClosesThePopup) {
    // No delegate is set, so the press has nobody to report to and must still remove the popup.
    engine::RefPtr<NormalPopup> popup = makeNormal(Kind::Single);
    screen.popupLayer->addChild(popup);
    screen.tapNode(popup->getOkButton());
    EXPECT_EQ(popup->getParent(), nullptr);
}

TEST_F(PopupTemplatesTest, TheBackKeyPressesTheCloseThenNoThenOkButton) {
    int keysBelow = 0;
    engine::KeyboardListener below;
    below.onKeyReleased = [&](engine::KeyCode, engine::EventKeyboard&) { ++keysBelow; };
    // Bound to the scene, so it hears the back key only when no popup in front has consumed it.
    screen.director.getEventDispatcher().addKeyboardListener(below, *screen.scene);

    // The first button present in the order close, no, ok is pressed. DoubleCancelable has both a
    // cross and a no button and reports "close"; Double has no cross and reports "cancel".
    const std::pair<Kind, std::string> cases[] = {{Kind::Single, "ok"},
                                                  {Kind::Double, "cancel"},
                                                  {Kind::DoubleCancelable, "close"},
                                                  {Kind::Info, "close"}};
    for (const auto& [kind, call] : cases) {
        RecordingReceiver receiver;
        engine::RefPtr<NormalPopup> popup = makeNormal(kind);
        popup->setDelegate(&receiver);
        screen.popupLayer->addChild(popup);
        screen.backKey();
        EXPECT_EQ(receiver.calls, std::vector<std::string>{call});
        EXPECT_EQ(popup->getParent(), nullptr);
    }
    EXPECT_EQ(keysBelow, 0) << "the popups kept the back key to themselves";
    // Proves that the listener was working all along, so the zero above means the popups consumed
    // the key.
    screen.backKey();
    EXPECT_EQ(keysBelow, 1) << "with no popup the screen hears it";
}

TEST_F(PopupTemplatesTest, TouchesBesideAPopupDoNotReachTheGameBelow) {
    int touchesBelow = 0;
    engine::TouchListener below;
    below.onTouchBegan = [&](engine::Touch&, engine::EventTouch&) {
        ++touchesBelow;
        return true;
    };
    // A plain counter that claims whatever touch reaches it; together with the button below it
    // covers two ways for input to leak.
    screen.director.getEventDispatcher().addTouchListener(below, 0);
    engine::RefPtr<engine::Button> gameButton = engine::Button::create();
    gameButton->setContentSize(engine::Size(200, 200));
    gameButton->setPosition(150, 150);
    int gameClicks = 0;
    gameButton->addClickEventListener([&](engine::Widget*) { ++gameClicks; });
    // The order -1 places the button beneath the scene's children of the default order.
    screen.scene->addChild(gameButton, -1);

    RecordingReceiver receiver;
    engine::RefPtr<NormalPopup> popup = makeNormal(Kind::Double);
    popup->setDelegate(&receiver);
    screen.popupLayer->addChild(popup);
    // This point lies on the game button, so a leak would count as a click. The next tap is far
    // from it.
    screen.tap(engine::Vec2(150, 150));
    screen.tap(engine::Vec2(1900, 1000));
    EXPECT_EQ(touchesBelow, 0);
    EXPECT_EQ(gameClicks, 0);
    EXPECT_TRUE(receiver.calls.empty());

    screen.tapNode(popup->getNoButton());
    // The same point as before now clicks, which shows that the popup was what blocked it.
    screen.tap(engine::Vec2(150, 150));
    EXPECT_EQ(gameClicks, 1) << "gone, the popup no longer blocks";
}

TEST_F(PopupTemplatesTest, TheExcitingPopupTakesThePictureAndAnswersLikeTheStandardOne) {
    engine::RefPtr<engine::Sprite> picture = engine::Sprite::create("ui/mega_win.png");
    ASSERT_TRUE(picture);
    // The two scales differ, so the check of 0.75 on the vertical one fails if the popup uses the
    // horizontal scale or leaves it at 1.
    picture->setScale(0.5f, 0.75f);
    RecordingReceiver receiver;
    engine::RefPtr<ExcitingPopup> single =
        ExcitingPopup::createSingleButtonPopup(picture.get(), "Wow", "You won", "Collect", false);
    ASSERT_TRUE(single);
    EXPECT_TRUE(single->getOkButton()->isVisible());
    EXPECT_FALSE(single->getYesButton()->isVisible());
    EXPECT_FALSE(single->getCrossButton()->isVisible());
    EXPECT_EQ(single->getTitlePicture()->getTexture(), picture->getTexture());
    EXPECT_FLOAT_EQ(single->getTitlePicture()->getScaleY(), 0.75f);
    single->setDelegate(&receiver);
    screen.popupLayer->addChild(single);
    std::string error;
    EXPECT_TRUE(engine::saveImagePng(screen.draw(), "exciting_popup.png", &error)) << error;
    // The shine may already have turned by now, so only the change from this angle is measured.
    const float before = single->getShine()->getRotation();
    screen.seconds(0.4f);
    // 10 degrees per 0.2 s over 0.4 s makes 20 degrees; the margin allows for the frame steps.
    EXPECT_NEAR(single->getShine()->getRotation() - before, 20.0f, 0.5f) << "10 degrees / 0.2 s";
    // Differs from NormalPopup, where the back key falls through to the ok button. Here the popup
    // must stay until ok is tapped.
    screen.backKey();
    EXPECT_TRUE(receiver.calls.empty()) << "no cross, no 'no': the back key does nothing";
    EXPECT_NE(single->getParent(), nullptr);
    screen.tapNode(single->getOkButton());
    EXPECT_EQ(receiver.calls, std::vector<std::string>{"ok"});
    EXPECT_EQ(single->getParent(), nullptr);

    for (bool cancelable : {false, true}) {
        // The receiver is shared with the single-button part above, so its old calls are dropped
        // first.
        receiver.calls.clear();
        // A null picture is accepted. Without a cross the back key answers "cancel"; with one it
        // answers "close".
        engine::RefPtr<ExcitingPopup> pair = ExcitingPopup::createDoubleButtonPopup(
            nullptr, "Wow", "Again?", "Yes", "No", cancelable);
        pair->setDelegate(&receiver);
        screen.popupLayer->addChild(pair);
        EXPECT_TRUE(pair->getYesButton()->isVisible() && pair->getNoButton()->isVisible());
        EXPECT_EQ(pair->getCrossButton()->isVisible(), cancelable);
        screen.backKey();
        EXPECT_EQ(receiver.calls, std::vector<std::string>{cancelable ? "close" : "cancel"});
        EXPECT_EQ(pair->getParent(), nullptr);
    }
}

TEST_F(PopupTemplatesTest, GameModePopupsPlayOnceThenCloseAndCallBackOnce) {
    // The texts are static and shared by the whole process, so they are cleared here and again at
    // the end to keep them out of other tests.
    LocalizationHandler::clear();
    engine::json::ConfigReport report("texts");
    ASSERT_TRUE(LocalizationHandler::loadFromText(
        R"({"TEXT_FREE_SPIN_AMOUNT/TEXT1": "YOU WON", "TEXT_FREE_SPIN_AMOUNT/TEXT3": "FREE SPINS"})",
        report));
    int closed = 0;
    // One counter serves all three popups; it is reset before each is shown.
    auto onClose = [&closed] { ++closed; };
    std::vector<engine::RefPtr<TemplatePopup>> popups = {
        TemplatePopup::createGameModeBonusStartPopup("CONGRATS", "You won a bonus game", onClose),
        TemplatePopup::createGameModeFreeSpinStartPopup("CONGRATS", "12", onClose),
        TemplatePopup::createGameModeEndPopup("CONGRATS", "1,250,000", "", onClose)};
    for (const auto& popup : popups) {
        ASSERT_TRUE(popup);
    }
    // The indexes follow the creation order above: 1 is the free spin start popup and 2 is the end
    // popup.
    auto* amount = popups[1]->getDescendantByName<engine::Text>("DescriptionText2");
    auto* line1 = popups[1]->getDescendantByName<engine::Text>("DescriptionText1");
    auto* credits = popups[2]->getDescendantByName<engine::Text>("CreditsText");
    ASSERT_TRUE(amount && line1 && credits);
    EXPECT_EQ(amount->getString(), "12");
    // This line was not passed to the factory; it comes from the TEXT1 entry loaded above.
    EXPECT_EQ(line1->getString(), "YOU WON");
    EXPECT_EQ(credits->getString(), "1,250,000");

    for (const auto& popup : popups) {
        closed = 0;
        screen.popupLayer->addChild(popup);
        int touchesBelow = 0;
        engine::TouchListener below;
        below.onTouchBegan = [&](engine::Touch&, engine::EventTouch&) {
            ++touchesBelow;
            return true;
        };
        // The id is kept because the listener refers to touchesBelow, which lives for one pass
        // only; it has to be removed before the pass ends.
        const engine::ListenerId id =
            screen.director.getEventDispatcher().addTouchListener(below, 0);
        screen.tap(engine::Vec2(40, 40));
        EXPECT_EQ(touchesBelow, 0) << "a shown template takes every touch";
        // Moves into the middle of the timeline, so the saved picture shows the popup while it
        // plays.
        screen.frames(50);
        std::string error;
        EXPECT_TRUE(
            engine::saveImagePng(screen.draw(), popup->getRootNode()->getName() + ".png", &error))
            << error;
        // With the 50 frames above this makes LAST_FRAME - 2, just short of the end, so the popup
        // must still be there. The 4 frames that follow carry it past the end.
        screen.frames(TemplatePopup::LAST_FRAME - 52);
        EXPECT_EQ(closed, 0);
        EXPECT_NE(popup->getParent(), nullptr);
        screen.frames(4);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(popup->getParent(), nullptr);
        // Many more frames must not play the timeline again or repeat the callback.
        screen.frames(120);
        EXPECT_EQ(closed, 1);
        screen.director.getEventDispatcher().removeEventListener(id);
    }
    LocalizationHandler::clear();
}

TEST_F(PopupTemplatesTest, AnUnplayedTemplateNeverCallsBack) {
    int closed = 0;
    {
        // The inner block destroys the popup before the check, so neither the waiting nor the
        // destruction may call back. The counter lives outside the block because the callback
        // refers to it.
        engine::RefPtr<TemplatePopup> popup =
            TemplatePopup::createGameModeEndPopup("T", "1", "", [&closed] { ++closed; });
        ASSERT_TRUE(popup);
        screen.frames(200);  // never shown: its timeline waits
    }
    EXPECT_EQ(closed, 0);
}

TEST_F(PopupTemplatesTest, TheLimitedTimeOfferTellsWhichButtonEndedIt) {
    const std::pair<bool, LimitedTimePopupButtonType> cases[] = {
        {true, LimitedTimePopupButtonType::Action}, {false, LimitedTimePopupButtonType::Close}};
    for (const auto& [action, expected] : cases) {
        // Declared before the popup because the callback holds a reference to it. Comparing the
        // whole vector also shows that the callback ran once.
        std::vector<LimitedTimePopupButtonType> heard;
        engine::RefPtr<GameModeLimitedTimePopup> popup = TemplatePopup::createLimitedTimePopup(
            "Limited", "Only now", "50,000", "Rate us",
            [&heard](LimitedTimePopupButtonType type) { heard.push_back(type); });
        ASSERT_TRUE(popup);
        screen.popupLayer->addChild(popup);
        // Unlike the game mode popups, this one has no end of its own and stays until a button is
        // pressed.
        screen.seconds(3.0f);
        EXPECT_NE(popup->getParent(), nullptr) << "it waits for a button";
        screen.tapNode(action ? popup->getActionButton() : popup->getCloseButton());
        EXPECT_EQ(heard, std::vector<LimitedTimePopupButtonType>{expected});
        EXPECT_EQ(popup->getParent(), nullptr);
    }
    // The back key is its close button.
    std::vector<LimitedTimePopupButtonType> heard;
    // A new popup and a new list, as the earlier ones belonged to the loop.
    engine::RefPtr<GameModeLimitedTimePopup> offer = TemplatePopup::createLimitedTimePopup(
        "L", "D", "1", "B", [&heard](LimitedTimePopupButtonType type) { heard.push_back(type); });
    screen.popupLayer->addChild(offer);
    screen.backKey();
    EXPECT_EQ(heard, std::vector<LimitedTimePopupButtonType>{LimitedTimePopupButtonType::Close});
    EXPECT_EQ(offer->getParent(), nullptr);

    // Without a callback a press still closes it.
    engine::RefPtr<GameModeLimitedTimePopup> bare =
        TemplatePopup::createLimitedTimePopup("L", "D", "1", "B", nullptr);
    screen.popupLayer->addChild(bare);
    // The callback passed was nullptr, so the press has to close the popup without calling
    // anything.
    screen.tapNode(bare->getCloseButton());
    EXPECT_EQ(bare->getParent(), nullptr);
}

TEST_F(PopupTemplatesTest, TheDoubleButtonPopupLooksLikeItsReference) {
    engine::RefPtr<NormalPopup> popup = NormalPopup::createDoubleButtonPopup(
        "OUT OF COINS", "Your credits do not cover this bet.", "SHOP", "LOWER BET", false);
    screen.popupLayer->addChild(popup);
    screen.frames(2);
    const engine::Image image = screen.draw();
    // Up to 0.01 of difference is accepted. The same figure is the lower limit for the altered
    // picture below, which ties the tolerance to a change that must be noticed.
    expectLooksLikeReference(image, "double_button_popup", 0.01);

    // The comparison notices a missing part: the same popup without its "no" button.
    popup->getNoButton()->setVisible(false);
    // No frames are run between the two drawings, so the hidden button is the only change the test
    // makes.
    const engine::Image missing = screen.draw();
    std::string error;
    std::optional<engine::Image> reference =
        engine::loadImageFile(screenshotPath("double_button_popup"), &error);
    // The reference is dereferenced next, so a picture that could not be loaded stops the test
    // here with the loader's message.
    ASSERT_TRUE(reference) << error;
    EXPECT_GT(compareImages(missing, *reference).changedShare, 0.01);
}

}  // namespace
