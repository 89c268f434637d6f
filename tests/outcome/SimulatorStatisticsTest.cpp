/*
 * Checks the statistics of SimulatorOutputData, which groups equal results, against a plain
 * reference that keeps every result in a vector. Random results go into both through the same
 * sequence of adds, then each side calculates and the fields are compared exactly. Further tests
 * fix small cases by hand and merge chunks into one object. Averages, medians and deviations are
 * valid only after the calculate calls, which follow the last add or merge.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "game/outcome/SimulatorOutputData.h"

namespace {

// The statistics the way they are defined over vectors: every result kept, sorted, summed.
struct VectorStatistics {
    // Holds wins only; ratios is shorter still, since it leaves out wins without a bet. The two
    // medians and deviations can therefore cover different numbers of results.
    std::vector<WinResult> winResults;
    std::vector<double> ratios;
    long long winCount = 0, totalWin = 0, totalBet = 0, maxWin = 0;
    double winPerBetSum = 0.0, maxWinPerBet = 0.0;
    long long averageWin = 0, medianWin = 0, winStdDev = 0;
    double averageWinPerBet = 0.0, medianWinPerBet = 0.0, winPerBetStdDev = 0.0;

    void add(long long win, long long bet) {
        if (win > 0) {
            ++winCount;
            maxWin = std::max(maxWin, win);
            totalWin += win;
            if (bet > 0) {
                const double r = static_cast<double>(win) / static_cast<double>(bet);
                maxWinPerBet = std::max(maxWinPerBet, r);
                winPerBetSum += r;
                ratios.push_back(r);
            }
            winResults.push_back({win, bet});
        }
        // Outside the win branch, because a losing spin still costs its bet.
        totalBet += bet;
    }
    // Needs at least one win and one ratio: winCount, n and k are divisors, and with no entries
    // the median would index before the start of the vector.
    void calculate() {
        // Sorting serves the median and also fixes the order of the sum below. Floating-point
        // addition depends on order, so a different order could change the last bits.
        std::sort(winResults.begin(), winResults.end(),
                  [](const WinResult& a, const WinResult& b) { return a.win < b.win; });
        const std::size_t n = winResults.size();
        averageWin = totalWin / winCount;
        medianWin =
            n % 2 ? winResults[n / 2].win : (winResults[n / 2 - 1].win + winResults[n / 2].win) / 2;
        const double m = static_cast<double>(totalWin) / static_cast<double>(winCount);
        double sum = 0.0;
        for (const auto& r : winResults) {
            sum += (static_cast<double>(r.win) - m) * (static_cast<double>(r.win) - m);
        }
        // Divides by the number of wins, not one less, and drops the fraction to give whole coins.
        winStdDev = static_cast<long long>(std::sqrt(sum / static_cast<double>(winCount)));

        std::sort(ratios.begin(), ratios.end());
        const std::size_t k = ratios.size();
        // winPerBetSum was added up in order of arrival, whereas the deviation below is summed
        // over the sorted ratios; exact equality depends on both orders.
        averageWinPerBet = winPerBetSum / static_cast<double>(k);
        medianWinPerBet = k % 2 ? ratios[k / 2] : (ratios[k / 2 - 1] + ratios[k / 2]) / 2.0;
        double ratioSum = 0.0;
        for (double r : ratios) {
            ratioSum += (r - averageWinPerBet) * (r - averageWinPerBet);
        }
        // Over the ratios themselves: results without a bet have none.
        winPerBetStdDev = std::sqrt(ratioSum / static_cast<double>(k));
    }
};

// Call it only after both sides have calculated; the derived fields are not filled by adding
// results.
void expectSame(const SimulatorOutputData& h, const VectorStatistics& v) {
    EXPECT_EQ(h.winCount, v.winCount);
    EXPECT_EQ(h.totalWin, v.totalWin);
    EXPECT_EQ(h.totalBet, v.totalBet);
    EXPECT_EQ(h.maxWin, v.maxWin);
    EXPECT_EQ(h.averageWin, v.averageWin);
    EXPECT_EQ(h.medianWin, v.medianWin);
    EXPECT_EQ(h.winStdDev, v.winStdDev);
    // Exact equality on purpose: the histogram must reproduce the vector sums bit for bit.
    EXPECT_EQ(h.maxWinPerBet, v.maxWinPerBet);
    EXPECT_EQ(h.winPerBetSum, v.winPerBetSum);
    EXPECT_EQ(h.averageWinPerBet, v.averageWinPerBet);
    EXPECT_EQ(h.medianWinPerBet, v.medianWinPerBet);
    EXPECT_EQ(h.winPerBetStdDev, v.winPerBetStdDev);
}

// Wins drawn from a skewed mix with many ties, bets from a short ladder, some without a bet.
std::vector<WinResult> randomResults(std::uint32_t seed, int count) {
    // A given seed repeats its results on one standard library, but the distributions may differ
    // between libraries. The tests therefore compare two calculations over the same results
    // instead of expecting fixed numbers.
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> small(1, 40);
    std::geometric_distribution<int> large(0.001);
    const long long bets[] = {0, 100, 250, 1000};
    std::uniform_int_distribution<int> bet(0, 3);
    std::vector<WinResult> results;
    for (int i = 0; i < count; ++i) {
        const int k = kind(generator);
        long long win = 0;
        // Kinds 0 to 3 lose, about 40 % of the results. Kinds 4 to 7 give multiples of 10 from 10
        // to 400, hence the many ties; 8 and 9 give a long tail averaging about 1,000, with the
        // added 1 keeping it above zero.
        if (k >= 4 && k < 8) {
            win = small(generator) * 10;
        } else if (k >= 8) {
            win = large(generator) + 1;
        }
        results.push_back({win, bets[bet(generator)]});
    }
    return results;
}

TEST(SimulatorStatistics, HistogramStatisticsEqualTheVectorDefinitions) {
    for (std::uint32_t seed : {1u, 2u, 3u, 99u}) {
        // One and two results are the smallest odd and even medians; the large count brings many
        // repeated wins.
        for (int count : {1, 2, 7, 1000, 50001}) {
            SimulatorOutputData data;
            VectorStatistics reference;
            for (const auto& r : randomResults(seed, count)) {
                data.addWinResult(r.win, r.bet);
                reference.add(r.win, r.bet);
            }
            // A short sequence may hold only losses or only wins without a bet, and the reference
            // would then divide by zero.
            if (reference.winCount == 0 || reference.ratios.empty()) {
                continue;
            }
            data.calculateCommonValues();
            data.calculatePerBetValues();
            reference.calculate();
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " count " << count);
            expectSame(data, reference);
        }
    }
}

TEST(SimulatorStatistics, EvenCountMedianIsTheMeanOfTheTwoMiddleWins) {
    SimulatorOutputData data;
    // Added out of order, so the median depends on sorting: 1, 4, 7, 10.
    for (long long win : {10, 1, 4, 7}) {
        data.addWinResult(win, 2);
    }
    data.addWinResult(0, 2);  // no win: counts only as bet
    data.calculateCommonValues();
    data.calculatePerBetValues();
    EXPECT_EQ(data.medianWin, 5);  // (4 + 7) / 2 truncated
    // The ratios are 0.5, 2, 3.5 and 5; the middle two average 2.75, with no truncation as for
    // coins.
    EXPECT_EQ(data.medianWinPerBet, 2.75);
    EXPECT_EQ(data.averageWin, 5);  // 22 / 4
    EXPECT_EQ(data.totalBet, 10);
    EXPECT_EQ(data.winCount, 4);
}

TEST(SimulatorStatistics, WinsWithoutABetHaveNoRatio) {
    SimulatorOutputData data;
    // The win still counts in the coin figures; only the per-bet figures have no entries.
    data.addWinResult(500, 0);
    data.calculateCommonValues();
    data.calculatePerBetValues();
    EXPECT_EQ(data.averageWinPerBet, 0.0);  // not NaN
    EXPECT_EQ(data.medianWin, 500);
}

TEST(SimulatorStatistics, MergedChunksGiveTheStatisticsOfOneRun) {
    const auto results = randomResults(7, 30000);
    SimulatorOutputData whole;
    for (const auto& r : results) {
        whole.addWinResult(r.win, r.bet);
    }
    SimulatorOutputData merged;
    // 30,000 results make seven full chunks and a last one of 1,328, so the merge also meets a
    // part of uneven size.
    const std::size_t chunk = 4096;
    for (std::size_t start = 0; start < results.size(); start += chunk) {
        SimulatorOutputData part;
        for (std::size_t i = start; i < std::min(results.size(), start + chunk); ++i) {
            part.addWinResult(results[i].win, results[i].bet);
        }
        merged.merge(part);
    }
    // Calculated once after all merging, since a median cannot be combined from the medians of the
    // parts.
    for (auto* d : {&whole, &merged}) {
        d->calculateCommonValues();
        d->calculatePerBetValues();
    }
    EXPECT_EQ(merged.winCount, whole.winCount);
    EXPECT_EQ(merged.totalWin, whole.totalWin);
    EXPECT_EQ(merged.totalBet, whole.totalBet);
    EXPECT_EQ(merged.maxWin, whole.maxWin);
    EXPECT_EQ(merged.medianWin, whole.medianWin);
    EXPECT_EQ(merged.winStdDev, whole.winStdDev);
    EXPECT_EQ(merged.medianWinPerBet, whole.medianWinPerBet);
    EXPECT_EQ(merged.maxWinPerBet, whole.maxWinPerBet);
    // The ratio sum is added chunk by chunk: equal up to rounding, and the same for any number
    // of threads because the chunks are fixed.
    EXPECT_NEAR(merged.winPerBetSum, whole.winPerBetSum, 1e-12 * whole.winPerBetSum);
    EXPECT_NEAR(merged.winPerBetStdDev, whole.winPerBetStdDev, 1e-12 * whole.winPerBetStdDev);
    // Memory follows the distinct results, not the number of them.
    const std::size_t distinct = merged.winResults.distinctResults();
    // Merging the whole run again doubles the counts but brings no new win and bet pair, so the
    // number of entries must stay the same.
    merged.merge(whole);
    EXPECT_EQ(merged.winResults.distinctResults(), distinct);
}

}  // namespace
