/*
 * Plays the two bonus screens by tapping them as a player would, with the simulators seeded so the
 * layout is repeatable. Each test opens a screen on the popup layer, steps time forward and
 * watches the payout the screen hands to its callback. The payout comes after the reveal or the
 * count, and the screen then leaves its parent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/sprites/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/bonus/BonusGamePickAnObjectSimulator.h"
#include "game/bonus/MagiLairBonusGameSimulator.h"
#include "game/bonus/screens/BonusGamePickAnObject.h"
#include "game/bonus/screens/MagiLairBonusGame.h"
#include "tests/hud/ScreenTestSupport.h"

namespace {

using Payout = std::optional<std::pair<int, int>>;

// Holds the harness and the last payout. The payout stays empty until the callback runs, which
// lets a test tell "not yet paid" from a prize of zero.
class BonusScreensTest : public ::testing::Test {
protected:
    GameScreen screen;
    Payout payout;
    int answers = 0;

    // The answers are counted apart from the payout, since a second call with the same prize would
    // otherwise go unnoticed. The lambda keeps a pointer to the fixture.
    auto recorder() {
        return [this](int win, int detail) {
            payout = std::make_pair(win, detail);
            ++answers;
        };
    }
};

TEST_F(BonusScreensTest, PickAnObjectPaysWhatTheTappedObjectHidesOnce) {
    BonusGamePickAnObjectSimulator::seed(11);
    auto game = BonusGamePickAnObjectHandler::showBonusGame(screen.popupLayer, 250, recorder(),
                                                            "levels/none/", "HDR", {});
    ASSERT_TRUE(game);
    std::vector<int> prizes = game->getPrizes();
    std::sort(prizes.begin(), prizes.end());
    // The prizes are the bet of 250 times 2, 4, 6, 8 and 10. They are sorted in a copy because
    // their order on the screen is not what is being tested.
    EXPECT_EQ(prizes, (std::vector<int>{500, 1000, 1500, 2000, 2500}));
    screen.frames(2);

    screen.tapNode(game->getObjectButton(3));
    EXPECT_TRUE(game->isBusy());
    // Object buttons count from 1 and prizes from 0, so button 3 hides the prize at index 2.
    const int hidden = game->getPrizes()[2];
    EXPECT_EQ(game->getChosenPrize(), hidden);
    screen.tapNode(game->getObjectButton(1));
    EXPECT_EQ(game->getChosenPrize(), hidden) << "a second tap during the reveal is ignored";

    screen.seconds(1.0f);
    EXPECT_FALSE(payout) << "the prize waits for the reveal";
    screen.seconds(3.0f);
    ASSERT_TRUE(payout);
    EXPECT_EQ(*payout, std::make_pair(hidden, 0));
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(game->getParent());
}

TEST_F(BonusScreensTest, MagiLairPaysTheFirstPairAndIgnoresTouchesWhileItCounts) {
    MagiLairBonusGameSimulator::seed(5);
    auto game = MagiLairGameScreen::showMagiLairBonusGame(screen.popupLayer, 1000, recorder(),
                                                          "levels/none/", "HDR", {});
    ASSERT_TRUE(game);
    screen.frames(2);
    EXPECT_EQ(game->getGoalText(), "Level 1: Win 2x to 5x Credits!");
    const std::vector<int> values = game->getValues();
    // The two cards of the 5 prize.
    std::vector<int> fives;
    for (int k = 0; k < 12; ++k) {
        if (values[k] == 5) {
            fives.push_back(k);
        }
    }
    // A prize lies on exactly two cards, and the taps below index both entries.
    ASSERT_EQ(fives.size(), 2u);
    screen.tapNode(game->getCardButton(fives[0]));
    screen.seconds(0.5f);
    EXPECT_TRUE(game->getCard(fives[0])->isFlipped());
    // A card must not pair with itself; if it did, this tap would find the 5 twice and start the
    // payout.
    screen.tapNode(game->getCardButton(fives[0]));
    EXPECT_FALSE(game->isBusy()) << "turning the same card again does nothing";
    screen.tapNode(game->getCardButton(fives[1]));
    EXPECT_TRUE(game->isBusy());
    // Any other card is ignored from here on.
    const int other = fives[0] == 0 || fives[1] == 0 ? (fives[0] == 1 || fives[1] == 1 ? 2 : 1) : 0;
    // The card tapped here is the lowest index outside the pair: a pair at 3 and 8 gives 0, one at
    // 0 and 7 gives 1, and one at 0 and 1 gives 2.
    screen.tapNode(game->getCardButton(other));
    screen.seconds(1.0f);
    EXPECT_TRUE(game->getCard(other)->isFlipped()) << "every card shows once the pair is found";

    screen.seconds(12.0f);
    ASSERT_TRUE(payout);
    // The win is the card's 5 times the bet of 1000.
    EXPECT_EQ(*payout, std::make_pair(5000, 60));
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(game->getParent());
}

TEST_F(BonusScreensTest, MagiLairHigherLevelPairLaysOutTheNextStage) {
    MagiLairBonusGameSimulator::seed(9);
    auto game = MagiLairGameScreen::showMagiLairBonusGame(screen.popupLayer, 100, recorder(),
                                                          "levels/none/", "HDR", {});
    ASSERT_TRUE(game);
    screen.frames(2);
    std::vector<int> higher;
    for (int k = 0; k < 12; ++k) {
        if (game->getValues()[k] == MagiLairBonusGameSimulator::HIGHER_LEVEL_CARD) {
            higher.push_back(k);
        }
    }
    // The layout must hold at least two such cards, or the taps below would index past the list.
    ASSERT_GE(higher.size(), 2u);
    screen.tapNode(game->getCardButton(higher[0]));
    // The first card gets time to turn before the second is tapped.
    screen.seconds(0.5f);
    screen.tapNode(game->getCardButton(higher[1]));
    screen.seconds(1.0f);
    EXPECT_EQ(game->getStage(), 2);
    EXPECT_FALSE(game->isBusy());
    EXPECT_EQ(game->getGoalText(), "Level 2: Win 3x to 10x Credits!");
    for (int k = 0; k < 12; ++k) {
        EXPECT_FALSE(game->getCard(k)->isFlipped()) << "a fresh stage starts face down";
    }
    if (const char* dir = std::getenv("SLOTS_SCREENSHOT_DIR")) {
        engine::saveImagePng(screen.draw(), std::string(dir) + "/magilair_stage2.png");
    }
    // Reaching the next stage is not a payout; the game goes on with the new cards.
    EXPECT_FALSE(payout);
}

}  // namespace
