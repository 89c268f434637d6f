#include <gtest/gtest.h>

#include <cmath>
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
