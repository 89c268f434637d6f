#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "game/slot/CumulativeWeights.h"

namespace {

using Weights = std::vector<std::pair<int, float>>;

// The draw as the rules state it: walk the list accumulating weights, take the first entry
// whose running sum is strictly greater than r, else the last.
std::size_t walk(const Weights& weights, double r) {
    double runningSum = 0.0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        runningSum += weights[i].second;
        if (runningSum > r) {
            return i;
        }
    }
    return weights.size() - 1;
}

double totalOf(const Weights& weights) {
    double total = 0.0;
    for (const auto& weight : weights) {
        total += weight.second;
    }
    return total;
}

// Random numbers where a guide table could go wrong: 0, every running sum and its two
// neighbours, bucket edges, the total and just below it, plus uniform ones.
std::vector<double> probes(const Weights& weights, double total, std::mt19937& random) {
    std::vector<double> values = {0.0, total, std::nextafter(total, 0.0)};
    double runningSum = 0.0;
    for (const auto& weight : weights) {
        runningSum += weight.second;
        values.push_back(runningSum);
        values.push_back(std::nextafter(runningSum, 0.0));
        values.push_back(std::nextafter(runningSum, std::numeric_limits<double>::infinity()));
    }
    for (int bucket = 0; bucket <= 4096; ++bucket) {
        const double edge = total * bucket / 4096.0;
        values.push_back(edge);
        values.push_back(std::nextafter(edge, 0.0));
    }
    std::uniform_real_distribution<double> uniform(0.0, total);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(uniform(random));
    }
    return values;
}

struct WeightCase {
    std::string name;
    Weights weights;
};

std::vector<WeightCase> weightCases() {
    std::vector<WeightCase> cases = {
        {"level0",
         {{1, 20}, {2, 20}, {3, 16}, {4, 16}, {5, 12}, {6, 10}, {7, 8}, {8, 5}, {9, 3}, {10, 3}}},
        {"single", {{1, 7.5f}}},
        {"fractions", {{1, 0.1f}, {2, 0.2f}, {3, 0.3f}, {4, 2.5f}, {5, 1e-3f}}},
        {"one tiny among huge", {{1, 1e7f}, {2, 1e-4f}, {3, 3e7f}}},
        {"equal", {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> weight(0.001f, 50.0f);
    Weights many;
    for (int i = 0; i < 300; ++i) {
        many.emplace_back(i, weight(random));
    }
    cases.push_back({"three hundred random", many});
    return cases;
}

TEST(CumulativeWeights, PicksExactlyTheEntryTheWalkPicks) {
    std::mt19937 random(2026);
    for (const WeightCase& testCase : weightCases()) {
        CumulativeWeights draw;
        const double total = totalOf(testCase.weights);
        draw.build(testCase.weights, total);
        for (double r : probes(testCase.weights, total, random)) {
            ASSERT_EQ(draw.indexFor(r), walk(testCase.weights, r)) << testCase.name << " r=" << r;
        }
    }
}

// r as getRandomNumber(0, total) makes it from two generator words.
double rOfWords(double total, std::uint64_t words) {
    return 0.0 +
           (total - 0.0) * RandomNumberGenerator::fractionOf(words & 0xffffffffu, words >> 32);
}

// Word pairs where the word guide could go wrong: both ends, both sides of every pair where
// the walk's answer changes, the edges of the top-bit buckets, and uniform ones.
std::vector<std::uint64_t> wordProbes(const Weights& weights, double total,
                                      std::mt19937_64& random) {
    constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
    std::vector<std::uint64_t> values = {0, 1, kAllOnes, kAllOnes - 1};
    double runningSum = 0.0;
    for (const auto& weight : weights) {
        runningSum += weight.second;
        if (!(rOfWords(total, kAllOnes) >= runningSum) || rOfWords(total, 0) >= runningSum) {
            continue;
        }
        std::uint64_t below = 0;
        std::uint64_t atOrAbove = kAllOnes;
        while (atOrAbove - below > 1) {
            const std::uint64_t middle = below + (atOrAbove - below) / 2;
            (rOfWords(total, middle) >= runningSum ? atOrAbove : below) = middle;
        }
        for (std::uint64_t near : {below - 1, below, atOrAbove, atOrAbove + 1}) {
            values.push_back(near);
        }
    }
    for (int shift = 50; shift <= 62; ++shift) {
        for (std::uint64_t bucket = 0; bucket < 64; ++bucket) {
            const std::uint64_t edge = bucket << shift;
            values.push_back(edge);
            values.push_back(edge - 1);
        }
    }
    for (int i = 0; i < 20000; ++i) {
        values.push_back(random());
    }
    return values;
}

// The draw from the words alone picks what the walk picks for the r those words make.
TEST(CumulativeWeights, TheWordGuidePicksTheEntryTheWalkPicksForTheSameWords) {
    std::mt19937_64 random(2027);
    for (const WeightCase& testCase : weightCases()) {
        CumulativeWeights draw;
        const double total = totalOf(testCase.weights);
        draw.build(testCase.weights, total, true);
        EXPECT_TRUE(draw.hasWordGuide()) << testCase.name;
        for (std::uint64_t words : wordProbes(testCase.weights, total, random)) {
            const auto first = static_cast<std::uint32_t>(words);
            const auto second = static_cast<std::uint32_t>(words >> 32);
            ASSERT_EQ(draw.indexForWords(first, second),
                      walk(testCase.weights, rOfWords(total, words)))
                << testCase.name << " words=" << words;
        }
    }
    // A leading zero weight (no r lies below its sum) keeps the plain guide, same answers.
    const Weights leadingZero = {{1, 0.0f}, {2, 3.0f}, {3, 1.0f}};
    CumulativeWeights draw;
    draw.build(leadingZero, totalOf(leadingZero), true);
    EXPECT_FALSE(draw.hasWordGuide());
    std::mt19937_64 more(5);
    for (std::uint64_t words : wordProbes(leadingZero, totalOf(leadingZero), more)) {
        ASSERT_EQ(draw.indexForWords(static_cast<std::uint32_t>(words),
                                     static_cast<std::uint32_t>(words >> 32)),
                  walk(leadingZero, rOfWords(totalOf(leadingZero), words)));
    }
}

// Drawing through the word guide takes the same words and gives the same tiles as drawing
// through the floating-point guide.
TEST(CumulativeWeights, DrawsWithAndWithoutTheWordGuideAgree) {
    const Weights weights = weightCases().front().weights;
    CumulativeWeights plain;
    CumulativeWeights byWords;
    plain.build(weights, totalOf(weights));
    byWords.build(weights, totalOf(weights), true);
    RandomNumberGenerator::seed(11);
    std::vector<std::size_t> expected;
    for (int i = 0; i < 5000; ++i) {
        expected.push_back(plain.draw());
    }
    const std::uint64_t words = RandomNumberGenerator::engine().wordsDrawn();
    RandomNumberGenerator::seed(11);
    const CumulativeWeights::Drawer drawer(byWords);
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(i % 2 == 0 ? byWords.draw() : drawer.draw(),
                  expected[static_cast<std::size_t>(i)])
            << i;
    }
    EXPECT_EQ(RandomNumberGenerator::engine().wordsDrawn(), words);
}

TEST(CumulativeWeights, WithoutAUsableTotalOrWithNegativeWeightsFollowsTheWalk) {
    const Weights negative = {{1, 5.0f}, {2, -3.0f}, {3, 4.0f}};
    CumulativeWeights withNegative;
    withNegative.build(negative, totalOf(negative));
    for (double r : {0.0, 1.9, 2.0, 2.5, 4.99, 5.0, 5.5}) {
        EXPECT_EQ(withNegative.indexFor(r), walk(negative, r)) << "r=" << r;
    }

    const Weights zeros = {{1, 0.0f}, {2, 0.0f}};
    CumulativeWeights draw;
    draw.build(zeros, 0.0);
    EXPECT_EQ(draw.indexFor(0.0), walk(zeros, 0.0));
    const Weights infinite = {{1, 1.0f}, {2, std::numeric_limits<float>::infinity()}};
    draw.build(infinite, totalOf(infinite));
    EXPECT_EQ(draw.indexFor(5.0), walk(infinite, 5.0));
}

}  // namespace
