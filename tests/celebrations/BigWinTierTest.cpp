#include "game/hud/BigWinTier.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using Tier = BigWinCelebration::Tier;

struct TierCase {
    float ratio;
    Tier tier;
};

TEST(BigWinTier, EachTierIncludesItsUpperThreshold) {
    const BigWinThresholds thresholds{15.0f, 30.0f, 50.0f};
    for (const TierCase& c :
         {TierCase{0.0f, Tier::None}, TierCase{15.0f, Tier::None}, TierCase{15.01f, Tier::Big},
          TierCase{30.0f, Tier::Big}, TierCase{30.5f, Tier::Mega}, TierCase{50.0f, Tier::Mega},
          TierCase{50.01f, Tier::Top}, TierCase{4000.0f, Tier::Top}}) {
        EXPECT_EQ(chooseBigWinCelebration(thresholds, c.ratio, 100).tier, c.tier) << c.ratio;
    }
}

TEST(BigWinTier, TierAmountsAreTheBetTimesTheThresholdsTruncated) {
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
    EXPECT_EQ(chooseBigWinCelebration({20.0f, 30.0f, 5.0f}, 35.0f, 100).tier, Tier::Top);
}

}  // namespace
