#pragma once

#include <optional>

struct LevelAssetsData;

// Which big-win celebration a spin earns. The thresholds are multiples of the bet from the
// level's assets configuration (tiers "BigWin", "MegaWin", "TovaluneWin"); the ratio is the
// spin's win divided by its bet. A ratio up to the first threshold earns none; each tier's
// range includes its upper bound.
struct BigWinThresholds {
    float big = 0.0f;
    float mega = 0.0f;
    float top = 0.0f;
};

struct BigWinCelebration {
    enum class Tier { None, Big, Mega, Top };
    Tier tier = Tier::None;
    // The tier boundaries in coins (bet x threshold, truncated), counted towards by the
    // celebration's phases.
    int bigAmount = 0;
    int megaAmount = 0;
    int topAmount = 0;
};

BigWinCelebration chooseBigWinCelebration(const BigWinThresholds& thresholds, float winPerBet,
                                          long long bet);

// The level's thresholds from its assets configuration ("BigWinData"). None when the level
// lists no "BigWin" tier (it has no big-win celebration); a tier it leaves out above that is
// never reached.
std::optional<BigWinThresholds> bigWinThresholdsOf(const LevelAssetsData& assets);
