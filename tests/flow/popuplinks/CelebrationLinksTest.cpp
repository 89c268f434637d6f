/*
 * Checks the links that play the big win and five of a kind celebrations between two steps of a
 * chain. The fixture loads level 0 from the content files and reads its big win threshold, so the
 * tests place their wins relative to the configured value. Each test runs the link with a counting
 * step behind it: the counter tells whether the chain went on, and the popup layer tells whether
 * an animation is showing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/economy/GameSettingsManager.h"
#include "game/economy/IDataStorageManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/flow/CelebrationLinks.h"
#include "game/flow/Chain.h"
#include "game/flow/FunctionLink.h"
#include "game/hud/BigWinAnimation.h"
#include "game/hud/FiveOfAKindAnimation.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/outcome/GameOutcomeStorage.h"
#include "game/reels/WinAnimationsManager.h"
#include "game/slot/LevelManager.h"
#include "tests/hud/ScreenTestSupport.h"
#include "tests/support/NodeQueries.h"
#include "tests/support/StorageDoubles.h"
#include "tests/support/TestFiles.h"

namespace {

using storage_doubles::NoStorage;

using test_files::readText;

using node_queries::shownChild;

class CelebrationLinksTest : public ::testing::Test {
protected:
    CelebrationLinksTest()
        : settings(std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json"),
          player(settings, std::make_shared<NoStorage>(), false),
          assets(levels, winAnimations) {
        // The threshold can only be read once the level's assets are loaded, so it comes last.
        const std::string level = std::string(SLOTS_SOURCE_DIR) + "/content/levels/level0/";
        EXPECT_TRUE(levels.load(readText(level + "LevelConfig.json"), 0));
        EXPECT_TRUE(assets.load(readText(level + "LevelAssetsConfig.json"), 0));
        player.setCurrentLevel(0);
        EXPECT_TRUE(bigWinThreshold(assets, 0, threshold));
    }

    // One win of `perBet` times the bet.
    void win(float perBet) {
        const long long bet = 100;
        // The spin is started before its win is added, so the outcome knows the bet the win
        // belongs to.
        outcome.spinIsStarting(bet);
        WinData data;
        data.credits = static_cast<std::int64_t>(perBet * 10.0f);
        data.matchCount = 3;
        outcome.addWin({data});
    }

    // The Chain is local and gone on return, so a celebration still playing has to keep the
    // remaining links alive by itself.
    void run(std::shared_ptr<ILink> link) {
        Chain chain;
        chain.addLink(std::move(link));
        chain.addLink(std::make_shared<FunctionLink>([this] { ++handedOver; }));
        chain.getFirstLink()->process();
    }

    GameScreen screen;
    GameSettingsManager settings;
    PlayerProgressManager player;
    WinAnimationsManager winAnimations;
    LevelManager levels;
    // Built from levels and winAnimations, so it has to stay declared below them.
    LevelAssetsManager assets;
    GameOutcomeStorage outcome;
    float threshold = 0.0f;
    int handedOver = 0;
};

TEST_F(CelebrationLinksTest, AWinAtTheBigWinThresholdIsNotCelebrated) {
    // Exactly at the threshold is not enough; a win has to exceed it.
    win(threshold);
    run(std::make_shared<BigWinLink>(player, outcome, assets));
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(shownChild<BigWinAnimation>(screen.popupLayer), nullptr);
}

TEST_F(CelebrationLinksTest, ABigWinIsCelebratedAndTheChainWaitsForIt) {
    win(threshold + 1.0f);
    run(std::make_shared<BigWinLink>(player, outcome, assets));
    EXPECT_NE(shownChild<BigWinAnimation>(screen.popupLayer), nullptr);
    EXPECT_EQ(handedOver, 0);
    // An upper bound for the animation, not its expected length.
    screen.seconds(60.0f);
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(shownChild<BigWinAnimation>(screen.popupLayer), nullptr);
}

TEST_F(CelebrationLinksTest, ALevelWithoutThresholdsHasNoCelebration) {
    assets.clear();
    // A win this large leaves the missing thresholds as the reason for no celebration.
    win(500.0f);
    run(std::make_shared<BigWinLink>(player, outcome, assets));
    EXPECT_EQ(handedOver, 1);
}

TEST_F(CelebrationLinksTest, FiveOfAKindPlaysThenGoesOn) {
    run(std::make_shared<FiveOfAKindLink>());
    EXPECT_NE(shownChild<FiveOfAKindAnimation>(screen.popupLayer), nullptr);
    EXPECT_EQ(handedOver, 0);
    screen.seconds(20.0f);
    EXPECT_EQ(handedOver, 1);
}

}  // namespace
