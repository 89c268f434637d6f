/*
 * Picks the celebration tier for a spin and turns the level's multiples into coin amounts.
 * bigWinThresholdsOf reads the multiples, with infinity for tiers that are not listed;
 * chooseBigWinCelebration compares the win ratio with them and uses boundary to convert them into
 * int amounts that stay in range even for infinity.
 */
#include "game/hud/BigWinTier.h"

#include <climits>
#include <limits>

#include "game/levels/LevelAssetsData.h"

namespace {

// bet x multiple computed in float and truncated toward zero, held inside the int range.
int boundary(float bet, float multiple) {
    const float coins = bet * multiple;
    // Written as a negation so that NaN, which fails every comparison, also lands here. A bet of 0
    // times an infinite threshold gives NaN and so 0 coins.
    if (!(coins > static_cast<float>(INT_MIN))) {
        return coins != coins ? 0 : INT_MIN;  // NaN counts as nothing
    }
    // As a float INT_MAX rounds up to 2147483648, which no int can hold, so equality must be
    // caught as well.
    if (coins >= static_cast<float>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(coins);
}

}  // namespace

BigWinCelebration chooseBigWinCelebration(const BigWinThresholds& t, float r, long long bet) {
    BigWinCelebration choice;
    const float b = static_cast<float>(bet);
    // With thresholds 10, 25 and 50, a ratio of 25 is Big, 50 is Mega and 51 is Top. If mega is
    // infinite, this branch takes every ratio above big, even when a top threshold is listed.
    if (t.big < r && r <= t.mega) {
        choice.tier = BigWinCelebration::Tier::Big;
    } else if (t.mega < r && r <= t.top) {
        choice.tier = BigWinCelebration::Tier::Mega;
    } else if (r > t.top && r > t.big) {
        choice.tier = BigWinCelebration::Tier::Top;
    }
    if (choice.tier != BigWinCelebration::Tier::None) {
        choice.bigAmount = boundary(b, t.big);
        choice.megaAmount = boundary(b, t.mega);
        choice.topAmount = boundary(b, t.top);
    }
    return choice;
}

std::optional<BigWinThresholds> bigWinThresholdsOf(const LevelAssetsData& assets) {
    constexpr float never = std::numeric_limits<float>::infinity();
    BigWinThresholds thresholds{never, never, never};
    bool hasBigWin = false;
    for (const auto& [type, multiple] : assets.bigWinData) {
        switch (type) {
            case BigWinType::BigWin:
                thresholds.big = multiple;
                hasBigWin = true;
                break;
            case BigWinType::MegaWin:
                thresholds.mega = multiple;
                break;
            case BigWinType::TovaluneWin:
                thresholds.top = multiple;
                break;
        }
    }
    if (!hasBigWin) {
        return std::nullopt;
    }
    return thresholds;
}
