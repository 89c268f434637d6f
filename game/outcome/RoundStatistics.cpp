/*
 * Keeps running sums, sums of squares and win-size counts per paid round, from which means,
 * spreads and confidence intervals can be worked out at any time without storing the rounds.
 * Chunks fill separate objects and merge() adds them field by field. The parts of a round go
 * through addParts(), apart from add(), yet partMean() and partHalfWidth() divide by the count
 * that add() keeps, so a round needs both calls.
 */
#include "game/outcome/RoundStatistics.h"

#include <algorithm>
#include <cmath>

const char* RoundStatistics::winSizeLabel(std::size_t bin) {
    static const char* const labels[WIN_SIZE_BINS] = {
        "0", "up to 1x", "1-2x", "2-5x", "5-10x", "10-20x", "20-50x", "50-100x", "100x+"};
    return bin < WIN_SIZE_BINS ? labels[bin] : "";
}

std::size_t RoundStatistics::winSizeBin(double winPerBet) {
    // Written as a negated test so that NaN lands in the zero bin together with zero and negative
    // wins.
    if (!(winPerBet > 0.0)) {
        return 0;
    }
    for (std::size_t i = 0; i < WIN_SIZE_EDGES.size(); ++i) {
        if (winPerBet <= WIN_SIZE_EDGES[i]) {
            return i + 1;
        }
    }
    return WIN_SIZE_BINS - 1;
}

void RoundStatistics::add(double winPerBet) {
    rounds += 1;
    sum += winPerBet;
    sumOfSquares += winPerBet * winPerBet;
    if (winPerBet > 0.0) {
        winningRounds += 1;
        maxWinPerBet = std::max(maxWinPerBet, winPerBet);
    }
    winSizes[winSizeBin(winPerBet)] += 1;
}

void RoundStatistics::addFreeSpinRound(long long spins, double winPerBet) {
    freeSpinRounds += 1;
    freeSpinRoundSpins += spins;
    freeSpinWinPerBetSum += winPerBet;
    freeSpinWinSizes[winSizeBin(winPerBet)] += 1;
}

void RoundStatistics::addParts(double paidSpinLines, double paidSpinScatter, double freeSpins,
                               double bonusGames) {
    // The order must follow the Part enum. The first entry is the sum of the next two, so adding
    // up all five would count the paid spin twice.
    const double parts[PARTS] = {paidSpinLines + paidSpinScatter, paidSpinLines, paidSpinScatter,
                                 freeSpins, bonusGames};
    for (std::size_t i = 0; i < PARTS; ++i) {
        partSum[i] += parts[i];
        partSumOfSquares[i] += parts[i] * parts[i];
    }
}

double RoundStatistics::partMean(Part part) const {
    return rounds > 0 ? partSum[part] / static_cast<double>(rounds) : 0.0;
}

double RoundStatistics::partHalfWidth(Part part, double confidence) const {
    if (rounds < 2) {
        return INFINITY;
    }
    const double n = static_cast<double>(rounds);
    const double m = partSum[part] / n;
    // Sample variance from the sums: wins of 0 and 4 bets give n = 2, m = 2 and (16 - 8) / 1 = 8.
    // Rounding can push a tiny variance below zero, where sqrt would give NaN, hence the max.
    const double variance = std::max(0.0, (partSumOfSquares[part] - n * m * m) / (n - 1.0));
    return normalQuantile(confidence) * std::sqrt(variance / n);
}

void RoundStatistics::merge(const RoundStatistics& other) {
    rounds += other.rounds;
    sum += other.sum;
    sumOfSquares += other.sumOfSquares;
    winningRounds += other.winningRounds;
    maxWinPerBet = std::max(maxWinPerBet, other.maxWinPerBet);
    freeSpinRounds += other.freeSpinRounds;
    freeSpinRoundSpins += other.freeSpinRoundSpins;
    freeSpinWinPerBetSum += other.freeSpinWinPerBetSum;
    for (std::size_t i = 0; i < PARTS; ++i) {
        partSum[i] += other.partSum[i];
        partSumOfSquares[i] += other.partSumOfSquares[i];
    }
    for (std::size_t i = 0; i < WIN_SIZE_BINS; ++i) {
        winSizes[i] += other.winSizes[i];
        freeSpinWinSizes[i] += other.freeSpinWinSizes[i];
    }
}

double RoundStatistics::standardDeviation() const {
    if (rounds < 2) {
        return 0.0;
    }
    const double n = static_cast<double>(rounds);
    const double m = sum / n;
    return std::sqrt(std::max(0.0, (sumOfSquares - n * m * m) / (n - 1.0)));
}

double RoundStatistics::rtpHalfWidth95() const {
    // An infinite width keeps a run from passing a precision test before it has a spread.
    if (rounds < 2) {
        return INFINITY;
    }
    return rtpHalfWidth(0.95, static_cast<double>(rounds));
}

double RoundStatistics::rtpHalfWidth(double confidence, double atRounds) const {
    if (rounds < 2 || !(atRounds > 0.0)) {
        return INFINITY;
    }
    // With a deviation of 5 bets, 1,000,000 rounds at 0.95 give 1.959964 * 5 / 1000 * 100, about
    // 0.98 percentage points.
    return normalQuantile(confidence) * standardDeviation() / std::sqrt(atRounds) * 100.0;
}

double normalQuantile(double confidence) {
    if (confidence >= 0.999) {
        return 3.290527;
    }
    if (confidence >= 0.99) {
        return 2.575829;
    }
    if (confidence >= 0.95) {
        return 1.959964;
    }
    return 1.644854;
}
