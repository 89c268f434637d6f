/*
 * Drives the HUD by simulated touches and checks what the player sees and which events go out. A
 * test taps a button on the fixture's screen, the HUD changes the player's bet or sends a custom
 * event, and the labels, button states and event counters are read back. Time passes when the test
 * asks for it, which is how holds, hints, counting credits and the sliding panel are caught
 * halfway. The HUD, player and settings are shared within a test, so later steps build on the bet
 * and credits that earlier ones left.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/CoinAnimationRequest.h"
#include "game/events/CustomEvents.h"
#include "game/hud/HigherBetPopup.h"
#include "game/popup/NormalPopup.h"
#include "game/slot/GameModeManager.h"
#include "tests/hud/HudTestFixture.h"

namespace {

// Goes through the root node's children without stopping at the first match, so with several
// popups present the last in child order wins. Returns null when there is none, so callers check
// before using it.
NormalPopup* shownPopup(HudLayer& hud) {
    NormalPopup* shown = nullptr;
    for (const auto& child : hud.getRootNode()->getChildren()) {
        if (auto* candidate = dynamic_cast<NormalPopup*>(child.get())) {
            shown = candidate;
        }
    }
    return shown;
}

TEST_F(HudTest, ATapOnSpinSendsOneSpinPressAndLeavesAutoSpinOff) {
    ASSERT_TRUE(hud);
    // The counter is read through this pointer and goes on counting, so later checks expect the
    // running total and not the presses since the last check.
    int* presses = screen.countEvent(events::SPIN_BTN_PRESSED_EVENT);
    const engine::Vec2 spin = GameScreen::centreOf(hud->getSpinButton());
    screen.press(spin);
    screen.seconds(0.5f);
    EXPECT_EQ(*presses, 0) << "the press is sent on release";
    screen.release(spin);
    EXPECT_EQ(*presses, 1);
    // With the half second before it, this passes the one-second hold that starts auto-spin, so a
    // timer still running after the release would show up here.
    screen.seconds(1.5f);
    EXPECT_FALSE(hud->isAutoSpinActivated()) << "the released hold does not fire later";

    // A spin puts the bet hint away.
    screen.tapNode(hud->getBetMinusButton());
    ASSERT_TRUE(hud->getHigherBetPopup()->isVisible());
    screen.tap(spin);
    EXPECT_FALSE(hud->getHigherBetPopup()->isVisible());
    EXPECT_EQ(*presses, 2);
    EXPECT_TRUE(hud->getSpinButton()->isVisible());
    EXPECT_FALSE(hud->getAutoSpinButton()->isVisible());
}

// The hold has its effect between 0.9 s and 1.1 s, while the finger is still down. The spin press
// is a separate matter and goes out on release, even though the spin button has been hidden by
// then.
TEST_F(HudTest, HoldingSpinForASecondStartsAutoSpinAndTheReleaseStillSpins) {
    int* presses = screen.countEvent(events::SPIN_BTN_PRESSED_EVENT);
    const engine::Vec2 spin = GameScreen::centreOf(hud->getSpinButton());
    screen.press(spin);
    screen.seconds(0.9f);
    EXPECT_FALSE(hud->isAutoSpinActivated());
    screen.seconds(0.2f);
    EXPECT_TRUE(hud->isAutoSpinActivated());
    EXPECT_FALSE(hud->getSpinButton()->isVisible());
    EXPECT_TRUE(hud->getAutoSpinButton()->isVisible());
    // Either text is accepted at this point. The message is pinned down only after
    // displayDefaultTexts() has been called below.
    EXPECT_TRUE(hud->getMessageLabel()->getString().empty() ||
                hud->getMessageLabel()->getString() == "HOLD SPIN FOR AUTO-SPIN");
    screen.release(spin);
    EXPECT_EQ(*presses, 1);
    EXPECT_TRUE(hud->isAutoSpinActivated());
    std::string error;
    // Writes the drawn screen to a picture for looking at; the check covers the saving, not what
    // the picture shows.
    EXPECT_TRUE(engine::saveImagePng(screen.draw(), "hud_auto_spin.png", &error)) << error;
    hud->displayDefaultTexts();
    EXPECT_EQ(hud->getMessageLabel()->getString(), "") << "no hint while auto-spinning";

    // The auto-spin button stops it, and that press spins (or stops the reels) too.
    screen.tapNode(hud->getAutoSpinButton());
    EXPECT_FALSE(hud->isAutoSpinActivated());
    EXPECT_EQ(*presses, 2);
    EXPECT_TRUE(hud->getSpinButton()->isVisible());
    hud->displayDefaultTexts();
    EXPECT_EQ(hud->getMessageLabel()->getString(), "HOLD SPIN FOR AUTO-SPIN");
}

TEST_F(HudTest, ResetSpinButtonTurnsAutoSpinOff) {
    hud->activateAutoSpin(true);
    ASSERT_TRUE(hud->isAutoSpinActivated());
    // The event goes through the dispatcher and not to the HUD directly, so this also checks that
    // the HUD listens for it.
    screen.director.getEventDispatcher().dispatchCustomEvent(events::RESET_SPIN_BUTTON);
    EXPECT_FALSE(hud->isAutoSpinActivated());
    EXPECT_TRUE(hud->getSpinButton()->isVisible() && hud->getSpinButton()->isEnabled());
    EXPECT_FALSE(hud->getAutoSpinButton()->isVisible());
}

TEST_F(HudTest, TheBetLadderStopsAtBothEnds) {
    const std::vector<int>& bets = player.getValidBetsForPlayer();
    // With a single bet both ends would be the same step, and neither button could be expected to
    // be enabled.
    ASSERT_GE(bets.size(), 2u);
    // Taps that come after the first bet is reached must change nothing: the index stays at 0 and
    // does not go negative.
    for (int i = 0; i < 10; ++i) {
        screen.tapNode(hud->getBetMinusButton());
    }
    EXPECT_EQ(player.getPlayerCurrentBetIndex(), 0);
    EXPECT_FALSE(hud->getBetMinusButton()->isEnabled());
    EXPECT_TRUE(hud->getBetPlusButton()->isEnabled());
    EXPECT_EQ(hud->getBetLabel()->getString(), TextUtils::formatWithCommas(bets[0], -1));
    EXPECT_EQ(hud->getHigherBetPopup()->getState(), HigherBetPopupState::BetLowered);

    // From index 0 it takes size - 1 taps to reach the highest bet, so the last four of these find
    // the button disabled. With 5 bets, taps 1 to 4 climb and taps 5 to 8 must do nothing.
    for (std::size_t i = 0; i < bets.size() + 3; ++i) {
        screen.tapNode(hud->getBetPlusButton());
    }
    EXPECT_EQ(player.getPlayerCurrentBet(), bets.back());
    EXPECT_FALSE(hud->getBetPlusButton()->isEnabled());
    EXPECT_TRUE(hud->getBetMinusButton()->isEnabled());
    EXPECT_EQ(hud->getBetLabel()->getString(), TextUtils::formatWithCommas(bets.back(), -1));

    // The hint: raised, worth the new bet's experience per ruby, gone after 10 s.
    HigherBetPopup* hint = hud->getHigherBetPopup();
    EXPECT_TRUE(hint->isVisible());
    std::string error;
    EXPECT_TRUE(engine::saveImagePng(screen.draw(), "hud_bet_hint.png", &error)) << error;
    EXPECT_EQ(hint->getState(), HigherBetPopupState::BetRaised);
    EXPECT_EQ(
        hint->getRubyValueLabel()->getString(),
        TextUtils::formatWithCommas(static_cast<double>(settings.getXpPerRuby(bets.back())), 0));
    screen.seconds(9.5f);
    EXPECT_TRUE(hint->isVisible());
    screen.seconds(0.6f);
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(HudTest, AfterALevelUpTheReEnabledPlusClimbsToTheNewStarsMaximumBet) {
    // As many taps as there are bets is enough from any starting index, so the plus button ends up
    // disabled at the old maximum.
    for (std::size_t i = 0; i < player.getValidBetsForPlayer().size(); ++i) {
        screen.tapNode(hud->getBetPlusButton());
    }
    ASSERT_FALSE(hud->getBetPlusButton()->isEnabled());
    // Taken as a number before the experience is added, because the list of valid bets grows with
    // the stars.
    const std::size_t before = player.getValidBetsForPlayer().size();

    // The order of a real spin: buttons off, experience awarded, buttons on. The plus button was
    // disabled at the old maximum, so enabling has to look at the new list of bets and not restore
    // the earlier state.
    hud->enableButtonsOnSpinEnded(false);
    // Three times the limit of each of the first three stars, which is meant to be plenty for a
    // level-up. The assertion below makes sure that new bets really opened.
    player.addXp(settings.getXpLimitForStar(0) * 3 + settings.getXpLimitForStar(1) * 3 +
                 settings.getXpLimitForStar(2) * 3);
    ASSERT_GT(player.getValidBetsForPlayer().size(), before) << "a level-up opens bets";
    hud->enableButtonsOnSpinEnded(true);
    EXPECT_TRUE(hud->getBetPlusButton()->isEnabled());
    for (int i = 0; i < 40; ++i) {
        screen.tapNode(hud->getBetPlusButton());
    }
    // The expected maximum is asked for the stars the player has now, so the climb must not end at
    // the bet that was highest before the level-up.
    EXPECT_EQ(player.getPlayerCurrentBet(), settings.getMaxBetForStars(player.getCurrentStars()));
    EXPECT_FALSE(hud->getBetPlusButton()->isEnabled());
}

TEST_F(HudTest, DuringASpinTheBetAndMenuButtonsTakeNoTouches) {
    int* menus = screen.countEvent(events::OPEN_GAME_MENU_POPUP);
    const int bet = player.getPlayerCurrentBetIndex();
    hud->enableButtonsOnSpinEnded(false);
    EXPECT_FALSE(hud->isMainMenuButtonEnabled());
    screen.tapNode(hud->getBetPlusButton());
    screen.tapNode(hud->getBetMinusButton());
    screen.tapNode(hud->getMenuButton());
    EXPECT_EQ(player.getPlayerCurrentBetIndex(), bet);
    EXPECT_EQ(*menus, 0);

    hud->enableButtonsOnSpinEnded(true);
    EXPECT_TRUE(hud->isMainMenuButtonEnabled());
    // The same tap that did nothing during the spin now opens the menu, which shows that it hits
    // the button and that the disabling was what held it back.
    screen.tapNode(hud->getMenuButton());
    EXPECT_EQ(*menus, 1);
}

TEST_F(HudTest, TheLowCoinsPopupOpensTheMiniShopOrLowersTheBet) {
    int* shops = screen.countEvent(events::OPEN_PURCHASE_MINI_SHOP);
    hud->showLowCoinsPopup();
    // Searched for after the call, since the popup is created by showLowCoinsPopup() and not kept
    // by the test.
    NormalPopup* shown = shownPopup(*hud);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getTitle(), "LOW ON COINS");
    screen.tapNode(shown->getYesButton());
    EXPECT_EQ(*shops, 1);

    // Credits cover only the lowest bet: "no" steps the bet down to what they cover.
    for (std::size_t i = 0; i < player.getValidBetsForPlayer().size(); ++i) {
        screen.tapNode(hud->getBetPlusButton());
    }
    // Taking away all credits and adding the lowest bet leaves exactly that bet. With 1,000,000
    // credits and a lowest bet of 100 the change would be -999,900.
    player.changeCreditsBy(-player.getCurrentCredits() + player.getValidBetsForPlayer()[0], false,
                           false);
    hud->showLowCoinsPopup();
    // The pointer from the first popup is not reused, because this call shows a new one.
    shown = shownPopup(*hud);
    ASSERT_NE(shown, nullptr);
    screen.tapNode(shown->getNoButton());
    // The count is still the one from the first popup: "no" lowers the bet and does not open the
    // shop.
    EXPECT_EQ(*shops, 1);
    EXPECT_EQ(player.getPlayerCurrentBetIndex(), 0);
    EXPECT_EQ(hud->getBetLabel()->getString(),
              TextUtils::formatWithCommas(player.getValidBetsForPlayer()[0], -1));
    EXPECT_FALSE(hud->getBetMinusButton()->isEnabled());
}

TEST_F(HudTest, WinTextsAndAmounts) {
    hud->displayTotalWinAmount(1234567);
    EXPECT_EQ(hud->getWinLabel()->getString(), "1,234,567");
    hud->displayTotalWinMessage(25000);
    EXPECT_EQ(hud->getMessageLabel()->getString(), "GAME PAYS 25,000");
    hud->displayWinTexts("LINE 3 PAYS 500");
    EXPECT_EQ(hud->getMessageLabel()->getString(), "LINE 3 PAYS 500");
    // Resets both labels, the win amount to 0 as well as the message, so nothing of the last win
    // stays on screen.
    hud->displayDefaultTexts();
    EXPECT_EQ(hud->getWinLabel()->getString(), "0");
    EXPECT_EQ(hud->getMessageLabel()->getString(), "HOLD SPIN FOR AUTO-SPIN");
}

TEST_F(HudTest, CreditsAreWrittenAtOnceOnUpdatesAndCountedUpOnRequest) {
    EXPECT_EQ(hud->getCreditsLabel()->getString(), "1,000,000");
    player.changeCreditsBy(-5000, true, true);  // posts the update
    EXPECT_EQ(hud->getCreditsLabel()->getString(), "995,000");

    // Makes the shown number differ from the player's credits. The count further down then has a
    // known starting point of 42.
    hud->setCurrentCreditsToDisplay(42);
    EXPECT_EQ(hud->getCreditsLabel()->getString(), "995,000") << "stored only";
    hud->updateCreditsText();
    EXPECT_EQ(hud->getCreditsLabel()->getString(), "42");

    player.changeCreditsBy(200000, false, false);  // silent, as a level-up reward
    hud->onCreditsUpdated();
    // The label counts from 42 to 1,195,000 in about two seconds, so after one second it should be
    // near 597,500. The bounds, 300,042 and 895,000, are wide enough not to depend on the exact
    // course of the count.
    screen.seconds(1.0f);
    const double halfway =
        CommonModuleUtils::getNumberFromFormattedString(hud->getCreditsLabel()->getString());
    EXPECT_GT(halfway, 42 + 300000);
    EXPECT_LT(halfway, 1195000 - 300000);
    // This brings the wait to 2.1 s, just past the end of the count. The label must then show the
    // exact total, with no rounding left over from the steps.
    screen.seconds(1.1f);
    EXPECT_EQ(hud->getCreditsLabel()->getString(), "1,195,000");

    // Counting to the value already shown ends at the first tick.
    hud->onCreditsUpdated();
    screen.frames(1);
    EXPECT_EQ(hud->getCreditsLabel()->getString(), "1,195,000");
}

TEST_F(HudTest, TheFreeSpinPanelSlidesInAndOut) {
    engine::Node* panel = hud->getFreeSpinPanel();
    EXPECT_EQ(panel->getPosition(), hud->getFreeSpinPanelHiddenPosition());
    const engine::Rect hidden = panel->getBoundingBox();
    // The lower edge of the panel is at or above the top of the visible area, so no strip of it
    // can be seen. The box is in the parent's coordinates and has to be converted first.
    EXPECT_GE(panel->getParent()->convertToWorldSpace(hidden.origin).y,
              screen.director.getVisibleSize().height)
        << "out of sight above the screen";

    // The chain runs the move on some other node (the grid layer).
    engine::RefPtr<engine::Node> runner = engine::Node::create();
    screen.scene->addChild(runner);
    // The action moves the panel whichever node runs it, so it can be put into a sequence that
    // belongs to another node.
    runner->runAction(hud->getFreeSpinPanelAnimation(GameMode::FreeSpin));
    // Sliding in is still under way at 0.2 s and finished at 0.45 s.
    screen.seconds(0.2f);
    EXPECT_NE(panel->getPosition(), hud->getFreeSpinPanelShownPosition());
    screen.seconds(0.25f);
    EXPECT_EQ(panel->getPosition(), hud->getFreeSpinPanelShownPosition());

    // The manager and the HUD share nothing here but the dispatcher, so the label can only learn
    // of the 12 spins through an event.
    GameModeManager modes(screen.director.getEventDispatcher());
    modes.setFreeSpinsLeft(12);
    EXPECT_EQ(hud->getFreeSpinCountLabel()->getString(), "12");

    // Sliding out takes longer than sliding in: the panel is not yet hidden after 0.5 s, but it is
    // after 0.9 s.
    runner->runAction(hud->getFreeSpinPanelAnimation(GameMode::Default));
    screen.seconds(0.5f);
    EXPECT_NE(panel->getPosition(), hud->getFreeSpinPanelHiddenPosition());
    screen.seconds(0.4f);
    EXPECT_EQ(panel->getPosition(), hud->getFreeSpinPanelHiddenPosition());
}

TEST_F(HudTest, CoinFlightsAreAimedAtTheCreditsCoin) {
    // The sender fills in the start and passes the request by address. The HUD writes the end
    // point into it during the dispatch, so it can be read as soon as the call returns.
    CoinAnimationRequest request;
    request.startPoint = engine::Vec2(1000, 600);
    screen.director.getEventDispatcher().dispatchCustomEvent(
        events::ANIMATION_CONTAINER_COINS_ANIMATION_EVENT, &request);
    engine::Node* coin = hud->getRootNode()->getDescendantByName("coin_icon");
    // A node's position is given in its parent's coordinates, so it is the parent and not the coin
    // that converts it to world space.
    const engine::Vec2 expected = coin->getParent()->convertToWorldSpace(coin->getPosition());
    EXPECT_EQ(request.endPoint, expected);
    EXPECT_GT(expected.x, 0.0f);
    EXPECT_LT(expected.y, 300.0f) << "in the bottom bar";
}

}  // namespace
