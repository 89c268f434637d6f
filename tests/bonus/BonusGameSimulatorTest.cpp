/*
 * Checks two bonus game simulators, one that turns cards until a value repeats and one that picks
 * a prize at random. For the card game the exact odds are worked out by walking through the
 * possible draws, chained across three stages, and compared with simulated frequencies by a
 * chi-squared sum. The prize picker's frequencies go through the same sum against equal odds. The
 * random generators are reached through static calls and keep their state between tests, so tests
 * that depend on particular draws seed them first.
 */
#include <map>
#include <numeric>

#include <gtest/gtest.h>

#include "game/bonus/BonusGamePickAnObjectSimulator.h"
#include "game/bonus/MagiLairBonusGameSimulator.h"

namespace {

using Magi = MagiLairBonusGameSimulator;
using Pick = BonusGamePickAnObjectSimulator;

// Probability of each value being the first to show twice when the cards are turned in a
// uniformly random order (what shuffling and then picking unopened cards at random amounts to).
void firstPairProbabilities(std::map<int, int> remaining, std::map<int, bool> seen, double p,
                            std::map<int, double>& out) {
    int total = 0;
    for (auto& [value, count] : remaining) {
        total += count;
    }
    for (auto& [value, count] : remaining) {
        if (count == 0) {
            // Skipping used-up values also avoids a division by zero: when no cards are left, each
            // count is 0 and the line below isn't reached.
            continue;
        }
        // Chance of getting this far and then turning this value. Multiplying first keeps the
        // arithmetic in double; count / total on its own would be an integer division.
        const double q = p * count / total;
        // A second card of the same value ends the branch. With cards 1, 1, 2, 2 and a 1 turned
        // first (0.5), another 1 follows with 1/3, adding 1/6 to value 1; otherwise a 2 follows
        // and the third card adds 1/6 to either value. Starting with a 2 mirrors this, so both end
        // at 1/2.
        if (seen[value]) {
            out[value] += q;
            continue;
        }
        // Works on copies, so the other values in this loop still see the cards as they were
        // before this draw.
        auto nextRemaining = remaining;
        auto nextSeen = seen;
        nextRemaining[value] -= 1;
        nextSeen[value] = true;
        firstPairProbabilities(nextRemaining, nextSeen, q, out);
    }
}

std::map<int, double> stageProbabilities(const std::vector<int>& cards) {
    std::map<int, int> remaining;
    for (int card : cards) {
        remaining[card] += 1;
    }
    std::map<int, double> out;
    firstPairProbabilities(remaining, {}, 1.0, out);
    return out;
}

// Walks the expected values only: one that was never observed counts as 0 and adds its full e, but
// an observed value missing from expected adds nothing. Callers have to check for those
// themselves.
double chiSquared(const std::map<int, long>& observed, const std::map<int, double>& expected,
                  long n) {
    double chi = 0.0;
    for (const auto& [value, p] : expected) {
        const double e = p * static_cast<double>(n);
        const auto found = observed.find(value);
        const double o = found == observed.end() ? 0.0 : static_cast<double>(found->second);
        chi += (o - e) * (o - e) / e;
    }
    return chi;
}

// The opened flags carry over from call to call, so the order of calls matters. Cards 0, 1 and 3
// show 5, 3 and -1 without a match; card 4 repeats the -1 and card 2 repeats the 5. The pair lists
// the card just turned first, and 0 means no pair yet.
TEST(MagiLairSimulator, FindWinPairsTheFirstRepeatedValueOnly) {
    const std::vector<int> values{5, 3, 5, -1, -1, 3, 2, 2, 4, 4, 6, 6};
    std::vector<bool> opened(values.size(), false);
    std::vector<int> pair;
    EXPECT_EQ(Magi::findWin(0, opened, values, pair), 0);
    EXPECT_EQ(Magi::findWin(1, opened, values, pair), 0);
    EXPECT_EQ(Magi::findWin(3, opened, values, pair), 0);
    EXPECT_EQ(Magi::findWin(4, opened, values, pair), -1);
    EXPECT_EQ(pair, (std::vector<int>{4, 3}));
    EXPECT_EQ(Magi::findWin(2, opened, values, pair), 5);
    EXPECT_EQ(pair, (std::vector<int>{2, 0}));
    EXPECT_EQ(Magi::findWin(99, opened, values, pair), 0);  // no such card
}

TEST(MagiLairSimulator, RewardRangeOfDefaultStages) {
    // Starts from a value no stage yields, so an output that is left unwritten shows up.
    int min = -7;
    int max = -7;
    Magi::getMinMaxRewardForLevel(1, min, max, {});
    EXPECT_EQ(min, 2);
    EXPECT_EQ(max, 5);
    Magi::getMinMaxRewardForLevel(3, min, max, {});
    EXPECT_EQ(min, 6);
    EXPECT_EQ(max, 15);
}

TEST(MagiLairSimulator, StagesMissingFromTheDataUseTheBuiltInValues) {
    const std::vector<std::vector<int>> data{{-1, -1, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}};
    EXPECT_EQ(Magi::stageValues(1, data)[2], 7);
    EXPECT_EQ(Magi::stageValues(2, data), Magi::stageValues(2, {}));
}

TEST(MagiLairSimulator, ShuffleKeepsTheCardsAndAllCardsCloseFaceDown) {
    Magi::seed(11);
    std::vector<bool> opened;
    std::vector<int> values;
    Magi::selectAndShuffleCards(2, opened, values, {});
    std::vector<int> sorted = values;
    // Sorting cancels the random order, leaving a comparison of which cards are present and how
    // often.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{-1, -1, -1, -1, 3, 3, 6, 6, 8, 8, 10, 10}));
    EXPECT_EQ(opened, std::vector<bool>(12, false));
}

TEST(MagiLairSimulator, OutcomesFollowTheExactDistributionOfTheRules) {
    const auto s1 = stageProbabilities(Magi::stageValues(1, {}));
    const auto s2 = stageProbabilities(Magi::stageValues(2, {}));
    const auto s3 = stageProbabilities(Magi::stageValues(3, {}));
    std::map<int, double> expected;  // by matched value
    for (const auto& [v, p] : s1) {
        if (v > 0)
            expected[v] += p;
    }
    for (const auto& [v, p] : s2) {
        // A pair of -1 leads on to the next stage, so a stage 2 prize is weighted by the chance of
        // that pair in stage 1, and a stage 3 prize by the chance of it in both earlier stages.
        if (v > 0)
            expected[v] += s1.at(-1) * p;
    }
    for (const auto& [v, p] : s3) {
        expected[v] += s1.at(-1) * s2.at(-1) * p;
    }
    EXPECT_NEAR(std::accumulate(expected.begin(), expected.end(), 0.0,
                                [](double sum, const auto& e) { return sum + e.second; }),
                1.0, 1e-12);

    // With a fixed seed the same games are played on each run, so the statistical bound below
    // doesn't fail now and then by chance.
    Magi::seed(20240611);
    const long n = 40000;
    std::map<int, long> observed;
    for (long i = 0; i < n; ++i) {
        const auto result = Magi::simulate(1000, {});
        // Checked before dividing, so the matched value is recovered without a remainder: a win of
        // 5000 gives value 5 and must come with detail 60.
        ASSERT_EQ(result.win % 1000, 0);
        const int value = result.win / 1000;
        ASSERT_EQ(result.detail, value * 12);
        observed[value] += 1;
    }
    // Needed because chiSquared passes over values that are absent from expected.
    for (const auto& [value, count] : observed) {
        EXPECT_TRUE(expected.count(value)) << "impossible prize " << value;
    }
    // Values 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 15: 10 degrees of freedom, 0.1% bound 29.59.
    EXPECT_LT(chiSquared(observed, expected, n), 29.59);
}

TEST(MagiLairSimulator, SameSeedSameGames) {
    std::vector<int> first;
    std::vector<int> second;
    Magi::seed(5);
    for (int i = 0; i < 50; ++i)
        first.push_back(Magi::simulate(10, {}).win);
    Magi::seed(5);
    for (int i = 0; i < 50; ++i)
        second.push_back(Magi::simulate(10, {}).win);
    EXPECT_EQ(first, second);
}

// The first two cards turned already match whatever the shuffle, giving 5 * 1000 and 5 * 12. Stage
// 1 has no -1 here, so later stages are never reached and need no data.
TEST(MagiLairSimulator, PairOfFivesAtBetThousand) {
    // Data that always ends stage 1 on a pair of fives.
    const std::vector<std::vector<int>> data{{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}};
    int win = 0;
    int detail = 0;
    MagiLairGameHandler::simulateMagiGame(1000, win, detail, data);
    EXPECT_EQ(win, 5000);
    EXPECT_EQ(detail, 60);
}

// Without multipliers the prizes are 2, 4, 6, 8 and 10 times the bet. A fraction is dropped, 3 *
// 1.5 = 4.5 giving 4, and a product too large for int, such as 20000000000, is held at the largest
// int.
TEST(PickAnObjectSimulator, PrizesFromBetAndMultipliers) {
    EXPECT_EQ(Pick::buildPrizes(250, {}), (std::vector<int>{500, 1000, 1500, 2000, 2500}));
    EXPECT_EQ(Pick::buildPrizes(3, {1.5f, 1.5f, 1.5f, 1.5f, 1.5f})[0], 4);
    EXPECT_EQ(Pick::buildPrizes(2000000000, {10, 1, 1, 1, 1})[0], 2147483647);
}

TEST(PickAnObjectSimulator, EveryObjectIsEquallyLikely) {
    Pick::seed(77);
    const long n = 25000;
    std::map<int, long> observed;
    for (long i = 0; i < n; ++i) {
        observed[Pick::simulate(250, {})] += 1;
    }
    std::map<int, double> expected{{500, 0.2}, {1000, 0.2}, {1500, 0.2}, {2000, 0.2}, {2500, 0.2}};
    // Five distinct prizes are required first, since the sum below would ignore an unexpected
    // extra one. About 5000 of each are expected.
    ASSERT_EQ(observed.size(), 5u);
    // 4 degrees of freedom, 0.1% bound 18.47.
    EXPECT_LT(chiSquared(observed, expected, n), 18.47);
}

TEST(PickAnObjectSimulator, ShuffleIsAPermutation) {
    Pick::seed(3);
    std::vector<int> prizes{1, 2, 3, 4, 5};
    Pick::shuffle(prizes);
    std::vector<int> sorted = prizes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5}));
    std::vector<int> empty;
    // An empty prize list has nothing to pick from and yields 0.
    EXPECT_EQ(Pick::simulate(empty), 0);
}

}  // namespace
