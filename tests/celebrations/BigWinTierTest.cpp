/*
 * Checks how a win, given as a multiple of the bet, is sorted into no, big, mega or top
 * celebration, and which amounts the tiers get. A win equal to a threshold stays in the tier below
 * it. The thresholds come from literals, from the asset configurations of the packaged levels, and
 * from hand-made asset data with tiers left out.
 */
#include "game/hud/BigWinTier.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>

#include "game/levels/LevelAssetsData.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/reels/WinAnimationsManager.h"
#include "game/slot/LevelManager.h"

namespace {

using Tier = BigWinCelebration::Tier;

struct TierCase {
    float ratio;
    Tier tier;
};

TEST(BigWinTier, EachTierIncludesItsUpperThreshold) {
    // A ratio of 15 is still no big win and 15.01 is one; in the same way 30 stays big and 50
    // stays mega.
    const BigWinThresholds thresholds{15.0f, 30.0f, 50.0f};
    for (const TierCase& c :
         {TierCase{0.0f, Tier::None}, TierCase{15.0f, Tier::None}, TierCase{15.01f, Tier::Big},
          TierCase{30.0f, Tier::Big}, TierCase{30.5f, Tier::Mega}, TierCase{50.0f, Tier::Mega},
          TierCase{50.01f, Tier::Top}, TierCase{4000.0f, Tier::Top}}) {
        EXPECT_EQ(chooseBigWinCelebration(thresholds, c.ratio, 100).tier, c.tier) << c.ratio;
    }
}

TEST(BigWinTier, TierAmountsAreTheBetTimesTheThresholdsTruncated) {
    // The ratio 70 lies above 60.7, so this is a top win. The amounts depend on the bet of 3 and
    // the thresholds, not on the ratio: 3 times 25.3 is 75.9, cut to 75.
    const BigWinCelebration choice = chooseBigWinCelebration({12.5f, 25.3f, 60.7f}, 70.0f, 3);
    EXPECT_EQ(choice.tier, Tier::Top);
    EXPECT_EQ(choice.bigAmount, 37);   // 37.5
    EXPECT_EQ(choice.megaAmount, 75);  // 75.9
    EXPECT_EQ(choice.topAmount, 182);  // 182.1
    // A huge bet holds at the largest int.
    EXPECT_EQ(chooseBigWinCelebration({10, 20, 30}, 40, 1LL << 40).topAmount, INT_MAX);
}

TEST(BigWinTier, ThresholdsOutOfOrderNeverCelebrateAWinAtOrBelowTheFirst) {
    // Top below big: a win under the big-win threshold is no big win of any tier.
    EXPECT_EQ(chooseBigWinCelebration({20.0f, 30.0f, 5.0f}, 10.0f, 100).tier, Tier::None);
    // The ratio 35 passes the first threshold of 20 and also the other two, so the highest tier
    // wins despite the odd order.
    EXPECT_EQ(chooseBigWinCelebration({20.0f, 30.0f, 5.0f}, 35.0f, 100).tier, Tier::Top);
}

}  // namespace

namespace {

using Tier = BigWinCelebration::Tier;

// Every packaged machine's own thresholds, read by the game's level readers.
TEST(BigWinTier, EachPackagedLevelCelebratesByTheThresholdsOfItsAssetsConfiguration) {
    LevelManager levels;
    WinAnimationsManager winAnimations(std::string(SLOTS_SOURCE_DIR) +
                                       "/content/data/WinAnimations.json");
    // The assets manager is built on the other two managers, so they are declared first and
    // outlive it.
    LevelAssetsManager assets(levels, winAnimations);
    for (int level = 0; level < 4; ++level) {
        const std::string folder =
            std::string(SLOTS_SOURCE_DIR) + "/content/levels/level" + std::to_string(level) + "/";
        std::ifstream definition(folder + "LevelConfig.json");
        std::ifstream configuration(folder + "LevelAssetsConfig.json");
        // The level definition is loaded before the assets of the same level, as the assets
        // manager was given the level manager to work with.
        ASSERT_TRUE(levels.load(std::string(std::istreambuf_iterator<char>(definition), {}), level,
                                folder + "LevelConfig.json"));
        ASSERT_TRUE(assets.load(std::string(std::istreambuf_iterator<char>(configuration), {}),
                                level, folder + "LevelAssetsConfig.json"));
        const auto thresholds = bigWinThresholdsOf(assets.getLevelAssetsData(level));
        // The thresholds are optional, and the checks below dereference them, so a level without
        // them must end the test here.
        ASSERT_TRUE(thresholds) << level;
        // Strictly rising thresholds make each tier reachable; with two equal ones, the tier
        // between them would have no ratio of its own.
        EXPECT_LT(thresholds->big, thresholds->mega) << level;
        EXPECT_LT(thresholds->mega, thresholds->top) << level;
        EXPECT_EQ(chooseBigWinCelebration(*thresholds, thresholds->big, 100).tier, Tier::None);
        EXPECT_EQ(chooseBigWinCelebration(*thresholds, thresholds->mega, 100).tier, Tier::Big);
        EXPECT_EQ(chooseBigWinCelebration(*thresholds, thresholds->top, 100).tier, Tier::Mega);
        // Adding 1 to the ratio steps over the inclusive top threshold.
        const BigWinCelebration top =
            chooseBigWinCelebration(*thresholds, thresholds->top + 1, 100);
        EXPECT_EQ(top.tier, Tier::Top);
        // The same truncation is expected here as in the amounts test, with a bet of 100.
        EXPECT_EQ(top.megaAmount, static_cast<int>(100 * thresholds->mega));
    }
}

TEST(BigWinTier, ALevelWithoutABigWinTierHasNoCelebrationAndMissingUpperTiersAreNeverReached) {
    LevelAssetsData assets;
    EXPECT_FALSE(bigWinThresholdsOf(assets));
    // A mega tier alone is not enough: without a big-win entry there are no thresholds at all.
    assets.bigWinData = {{BigWinType::MegaWin, 20.0f}};
    EXPECT_FALSE(bigWinThresholdsOf(assets));
    assets.bigWinData = {{BigWinType::BigWin, 8.0f}, {BigWinType::MegaWin, 20.0f}};
    const auto thresholds = bigWinThresholdsOf(assets);
    ASSERT_TRUE(thresholds);
    // With no top entry, even 5000 times the bet stays a mega win.
    EXPECT_EQ(chooseBigWinCelebration(*thresholds, 5000.0f, 10).tier, Tier::Mega);
}

}  // namespace
