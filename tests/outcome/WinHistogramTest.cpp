/*
 * Feeds identical streams of results to a WinHistogram and to a plain ordered map, then requires
 * both to give the same counts, wins and ratios. The keys come from generators with fixed seeds,
 * so a failing run repeats exactly. One test fills a single histogram; the other spreads the
 * stream over several, merges them and then checks that a copy shares nothing with its source.
 */
#include <climits>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/outcome/WinHistogram.h"

namespace {

// What the histogram stands for: a plain ordered map of every (win, bet) to its count.
struct ReferenceCounts {
    std::map<std::pair<long long, long long>, long long> counts;

    void add(const WinResult& r, long long count = 1) { counts[{r.win, r.bet}] += count; }
    // Sums over the bets: win 10 seen twice at bet 1 and three times at bet 5 becomes the single
    // entry {10, 5}.
    std::vector<std::pair<long long, long long>> sortedWins() const {
        std::map<long long, long long> byWin;
        for (const auto& [key, count] : counts) {
            byWin[key.first] += count;
        }
        return {byWin.begin(), byWin.end()};
    }
    // Bets of zero or below have no ratio and are left out. Equal ratios share an entry: 200/100
    // and 2000/1000 both count under 2.0.
    std::vector<std::pair<double, long long>> sortedRatios() const {
        std::map<double, long long> byRatio;
        for (const auto& [key, count] : counts) {
            if (key.second > 0) {
                byRatio[static_cast<double>(key.first) / static_cast<double>(key.second)] += count;
            }
        }
        return {byRatio.begin(), byRatio.end()};
    }
};

void expectSame(const WinHistogram& histogram, const ReferenceCounts& reference) {
    // Counts distinct (win, bet) pairs, so one win at two bets counts twice here but once in
    // sortedWins().
    EXPECT_EQ(histogram.distinctResults(), reference.counts.size());
    EXPECT_EQ(histogram.empty(), reference.counts.empty());
    EXPECT_EQ(histogram.sortedWins(), reference.sortedWins());
    EXPECT_EQ(histogram.sortedRatios(), reference.sortedRatios());
}

struct KeyPattern {
    const char* name;
    WinResult (*make)(std::mt19937_64&, int i);
};

// Keys that crowd a weak hash: multiples of the bet, powers of two, the extremes of the range,
// negative values, and many distinct keys that make the table grow several times.
const KeyPattern kPatterns[] = {
    {"multiples of the bet",
     [](std::mt19937_64& g, int) {
         const long long bets[] = {100, 1000, 10000, 250000};
         const long long bet = bets[g() % 4];
         // A bet of 100 gives wins from 10 to 3000 in steps of 10.
         return WinResult{bet / 10 * static_cast<long long>(1 + g() % 300), bet};
     }},
    {"powers of two",
     [](std::mt19937_64& g, int) {
         // The largest win shift is 62, which keeps the value positive in a long long.
         return WinResult{1LL << (g() % 63), 1LL << (g() % 40)};
     }},
    {"extremes and negatives",
     [](std::mt19937_64& g, int i) {
         const long long values[] = {LLONG_MAX, LLONG_MIN, -1, 0, 1, -10000, LLONG_MAX - 1};
         // The bet cycles with i while the win is random, giving at most 49 different pairs.
         return WinResult{values[g() % 7], values[static_cast<std::size_t>(i) % 7]};
     }},
    {"many distinct",
     [](std::mt19937_64& g, int) {
         // Bets are 0, 1 or 2, so the results with bet 0 must be missing from the ratios.
         return WinResult{static_cast<long long>(g() % 200000), static_cast<long long>(g() % 3)};
     }},
};

TEST(WinHistogram, CountsEqualAPlainMapOfEveryResult) {
    for (const KeyPattern& pattern : kPatterns) {
        SCOPED_TRACE(pattern.name);
        std::mt19937_64 generator(11);
        WinHistogram histogram;
        ReferenceCounts reference;
        for (int i = 0; i < 60000; ++i) {
            const WinResult r = pattern.make(generator, i);
            histogram.add(r);
            reference.add(r);
        }
        expectSame(histogram, reference);
    }
}

TEST(WinHistogram, MergedPartsEqualTheWholeAndCopiesAreIndependent) {
    for (const KeyPattern& pattern : kPatterns) {
        SCOPED_TRACE(pattern.name);
        std::mt19937_64 generator(5);
        std::vector<WinHistogram> parts(7);
        ReferenceCounts reference;
        for (int i = 0; i < 30000; ++i) {
            const WinResult r = pattern.make(generator, i);
            // Equal keys can land in different parts, so merging has to add counts and not just
            // insert keys.
            parts[static_cast<std::size_t>(i) % parts.size()].add(r, 1 + i % 3);
            reference.add(r, 1 + i % 3);
        }
        WinHistogram merged;
        for (const WinHistogram& part : parts) {
            merged.merge(part);
        }
        expectSame(merged, reference);

        WinHistogram copy = merged;
        copy.add({123456789, 7}, 5);
        expectSame(merged, reference);  // the original is untouched
        reference.add({123456789, 7}, 5);
        expectSame(copy, reference);

        copy.clear();
        EXPECT_TRUE(copy.empty());
        // Adding after clear() shows that no old entry survives and the histogram is still usable.
        copy.add({10, 1});
        EXPECT_EQ(copy.sortedWins(), (std::vector<std::pair<long long, long long>>{{10, 1}}));
    }
}

}  // namespace
