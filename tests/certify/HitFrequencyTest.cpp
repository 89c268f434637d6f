/*
 * Checks how wins are counted per spin and how round results are binned and summarised. Spins are
 * fed to SimulatorOutcomeStorage between spinIsStarting and spinIsEnded, with wins added in
 * between, and the counters are read afterwards, in one case after merging two storages.
 * RoundStatistics is fed plain win-per-bet values.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "game/outcome/RoundStatistics.h"
#include "game/outcome/SimulatorOutcomeStorage.h"
#include "game/slot/LevelData.h"

namespace {

LevelData levelWithBonus() {
    LevelData level;
    level.gameModes = {GameMode::Default, GameMode::FreeSpin, GameMode::BonusGame};
    return level;
}

WinData lineWin(long long credits) {
    WinData win;
    win.credits = credits;
    win.winlineId = 0;
    win.matchCount = 3;
    return win;
}

// One spin that pays a line and starts a paying bonus game is one spin that won, but two wins
// for the report's win frequency.
TEST(SpinHitFrequency, CountsEachSpinOnceWhateverItWon) {
    SimulatorOutcomeStorage storage;
    storage.reset(1000, levelWithBonus());
    struct Spin {
        long long lineCredits;  // reward units
        int bonusWin;           // coins, -1: no bonus game
    };
    // Spin 1 wins twice, spin 3 by its bonus alone and spin 4 by its line alone; spin 5 plays a
    // bonus game that pays 0, which counts as no win. That makes 4 wins in 6 spins (66.7%) but 3
    // winning spins (50%).
    const Spin spins[] = {{20, 500}, {0, -1}, {0, 300}, {10, -1}, {0, 0}, {0, -1}};
    for (const Spin& spin : spins) {
        storage.spinIsStarting(100);
        if (spin.lineCredits > 0) {
            storage.addWin({lineWin(spin.lineCredits)});
        }
        if (spin.bonusWin >= 0) {
            storage.addBonusGameWin(spin.bonusWin);
        }
        storage.spinIsEnded();
    }
    EXPECT_EQ(storage.getCombinedOutputData().winCount, 4);  // two lines, two bonus payouts
    EXPECT_EQ(storage.getCombinedOutputData().spinsWithWin, 3);
    EXPECT_NEAR(storage.getWinFrequencyInPercents(), 400.0 / 6, 1e-9);
    EXPECT_NEAR(storage.getSpinHitFrequencyInPercents(), 50.0, 1e-9);
}

TEST(SpinHitFrequency, FreeSpinsAndMergedChunksCountTheirSpins) {
    SimulatorOutcomeStorage a;
    SimulatorOutcomeStorage b;
    a.reset(0, levelWithBonus());
    b.reset(0, levelWithBonus());
    // The mode is set before the spin starts, so the win is booked under FreeSpin; the other
    // storage adds a losing spin.
    a.setCurrentGameMode(GameMode::FreeSpin);
    a.spinIsStarting(100);
    a.addWin({lineWin(5)});
    a.spinIsEnded();
    b.spinIsStarting(100);
    b.spinIsEnded();
    a.merge(b);
    EXPECT_EQ(a.getCombinedOutputData().spinsCount, 2);
    EXPECT_EQ(a.getCombinedOutputData().spinsWithWin, 1);
    EXPECT_EQ(a.getOutputDataPerMode(GameMode::FreeSpin).spinsWithWin, 1);
}

TEST(RoundStatisticsWinSizes, BinEdgesBelongToTheLowerBin) {
    struct Case {
        double winPerBet;
        std::size_t bin;
    };
    // Bin 0 holds rounds that won nothing, and an upper edge stays in its bin: 1.0 falls in bin 1
    // but 1.01 in bin 2. The last bin is open-ended.
    const Case cases[] = {{0.0, 0},   {0.1, 1},   {1.0, 1},   {1.01, 2}, {2.0, 2},
                          {4.9, 3},   {10.0, 4},  {19.0, 5},  {50.0, 6}, {99.0, 7},
                          {100.0, 7}, {100.5, 8}, {5000.0, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(RoundStatistics::winSizeBin(c.winPerBet), c.bin) << c.winPerBet;
    }
    RoundStatistics rounds;
    // The mean is 1.5, so the squared deviations are 2.25 twice, 0.25 and 6.25. Dividing by 3
    // rather than 4 makes it the sample standard deviation.
    for (double r : {0.0, 0.0, 2.0, 4.0}) {
        rounds.add(r);
    }
    EXPECT_EQ(rounds.winningRounds, 2);
    EXPECT_DOUBLE_EQ(rounds.maxWinPerBet, 4.0);
    EXPECT_NEAR(rounds.standardDeviation(), std::sqrt((2.25 * 2 + 0.25 + 6.25) / 3.0), 1e-12);
    // The interval narrows with the square root of the rounds.
    EXPECT_NEAR(rounds.rtpHalfWidth(0.95, 100.0) / rounds.rtpHalfWidth(0.95, 10000.0), 10.0, 1e-9);
}

}  // namespace
