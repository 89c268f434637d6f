/*
 * Draws the HUD off screen and judges it by its pixels. One test holds the bar, with a win and the
 * free-spin panel on it, against a stored picture; the other compares two moments of one scene to
 * show that flying coins and gems are drawn and then gone. Time moves only when the screen is
 * stepped, so each picture is taken at a set moment.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "game/hud/AnimationsContainer.h"
#include "game/slot/GameModeManager.h"
#include "tests/hud/HudTestFixture.h"

namespace {

// The bar with a win on it and the free-spin panel in.
void showAWin(HudLayer& hud, GameScreen& screen) {
    hud.displayTotalWinAmount(125000);
    hud.displayTotalWinMessage(125000);
    // The panel animation comes as an action, so an empty node in the running scene carries it
    // while the frames are stepped.
    engine::RefPtr<engine::Node> runner = engine::Node::create();
    screen.scene->addChild(runner);
    runner->runAction(hud.getFreeSpinPanelAnimation(GameMode::FreeSpin));
    screen.seconds(0.5f);
}

TEST_F(HudTest, TheBarLooksLikeItsReference) {
    GameModeManager modes(screen.director.getEventDispatcher());
    modes.setFreeSpinsLeft(8);
    showAWin(*hud, screen);
    expectLooksLikeReference(screen.draw(), "hud_free_spins", 0.01);

    // Without its spin button the bar is no longer the one kept.
    hud->getSpinButton()->setVisible(false);
    std::string error;
    // In a run that updates the screenshots, the check above has just written this file, so the
    // comparison is then with the fresh picture.
    std::optional<engine::Image> reference =
        engine::loadImageFile(screenshotPath("hud_free_spins"), &error);
    ASSERT_TRUE(reference) << error;
    // The same 0.01 limit as the match above: it shows that the tolerance is tight enough to
    // notice one missing button.
    EXPECT_GT(compareImages(screen.draw(), *reference).changedShare, 0.01);
}

TEST_F(HudTest, CoinsAndGemsInFlightAreDrawn) {
    // Fixes the drand48 sequence, so whatever is drawn from it repeats from run to run.
    srand48(5);
    hud->playSpinXpCollectAnimations(20, 0, 100.0f);
    hud->displayCoinFountain();
    AnimationsContainer::playCollectAnimation(screen.popupLayer, engine::Vec2(1024, 700),
                                              engine::Vec2(330, 100), "icon_home_coin.png", false,
                                              0.6f, 20, false);
    screen.seconds(0.45f);
    const engine::Image moving = screen.draw();
    std::string error;
    ASSERT_TRUE(engine::saveImagePng(moving, "hud_coins_in_flight.png", &error)) << error;
    screen.seconds(3.0f);
    const engine::Image after = screen.draw();
    EXPECT_GT(compareImages(moving, after).changedShare, 0.002) << "the flights were on screen";
    // Three seconds later nothing may be left behind, neither a gem still counted nor a node on
    // the popup layer.
    EXPECT_EQ(hud->getFlyingGemCount(), 0u);
    EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
}

}  // namespace
