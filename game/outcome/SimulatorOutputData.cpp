/*
 * Accumulates wins and stakes and derives mean, median and standard deviation from them, in coins
 * and as multiples of the bet. addWinResult() and merge() touch only raw counters and the
 * histogram, so the derived fields are out of date until the two calculate methods run again. The
 * histogram supplies the sorted values from which medians are picked by position.
 */
#include "game/outcome/SimulatorOutputData.h"

#include <algorithm>
#include <cmath>

// A result without a win adds only its stake. A win of 30 on a bet of 20 adds the ratio 1.5; with
// a bet of 0 it counts in winCount but not in winPerBetCount.
void SimulatorOutputData::addWinResult(long long win, long long bet) {
    if (win > 0) {
        winCount += 1;
        maxWin = std::max(maxWin, win);
        totalWin += win;
        if (bet > 0) {
            const double ratio = static_cast<double>(win) / static_cast<double>(bet);
            maxWinPerBet = std::max(maxWinPerBet, ratio);
            winPerBetSum += ratio;
            winPerBetCount += 1;
        }
        winResults.add({win, bet});
    }
    totalBet += bet;
}

void SimulatorOutputData::calculateCommonValues() {
    if (winCount == 0) {
        return;
    }
    const auto sorted = winResults.sortedWins();
    averageWin = totalWin / winCount;
    // Positions count from 0: five wins use element 2, four wins the mean of elements 1 and 2,
    // truncated to whole coins.
    if (winCount % 2 == 1) {
        medianWin = histogram::elementAt(sorted, winCount / 2);
    } else {
        medianWin = (histogram::elementAt(sorted, winCount / 2 - 1) +
                     histogram::elementAt(sorted, winCount / 2)) /
                    2;
    }
    // Computed again as a double because averageWin has lost its fraction: wins of 10 and 15 have
    // an averageWin of 12, but the deviation is taken from 12.5.
    const double mean = static_cast<double>(totalWin) / static_cast<double>(winCount);
    const double sum = histogram::sumOfSquaredDeviations(sorted, mean);
    winStdDev = static_cast<long long>(std::sqrt(sum / static_cast<double>(winCount)));
}

void SimulatorOutputData::calculatePerBetValues() {
    if (winPerBetCount == 0) {
        return;  // only wins without a bet (free spins): no ratios
    }
    const auto sorted = winResults.sortedRatios();
    // Positions must run over the ratios alone, as winCount also includes wins without a bet.
    const long long n = winPerBetCount;
    averageWinPerBet = winPerBetSum / static_cast<double>(n);
    if (n % 2 == 1) {
        medianWinPerBet = histogram::elementAt(sorted, n / 2);
    } else {
        medianWinPerBet =
            (histogram::elementAt(sorted, n / 2 - 1) + histogram::elementAt(sorted, n / 2)) / 2.0;
    }
    // Divided by the number of ratios: wins without a bet have no ratio and must not shrink
    // the spread of those that do.
    const double sum = histogram::sumOfSquaredDeviations(sorted, averageWinPerBet);
    winPerBetStdDev = std::sqrt(sum / static_cast<double>(n));
}

// Derived fields are left alone, since two medians or deviations cannot be combined without the
// underlying values.
void SimulatorOutputData::merge(const SimulatorOutputData& other) {
    spinsCount += other.spinsCount;
    winCount += other.winCount;
    spinsWithWin += other.spinsWithWin;
    triggerCount += other.triggerCount;
    totalBet += other.totalBet;
    totalWin += other.totalWin;
    maxWin = std::max(maxWin, other.maxWin);
    winPerBetSum += other.winPerBetSum;
    maxWinPerBet = std::max(maxWinPerBet, other.maxWinPerBet);
    winPerBetCount += other.winPerBetCount;
    winResults.merge(other.winResults);
    for (const auto& [tileId, counts] : other.tileWinResults) {
        auto& mine = tileWinResults[tileId];
        for (const auto& [count, result] : counts) {
            // A count not yet present takes over the other entry whole; adding to it as well would
            // double its hits.
            auto [entry, inserted] = mine.try_emplace(count, result);
            if (!inserted) {
                entry->second.hits += result.hits;
                entry->second.credits += result.credits;
            }
        }
    }
}
