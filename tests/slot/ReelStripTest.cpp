#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "game/slot/ReelStrip.h"

namespace {

void expectSameTiles(const ReelStrip& strip, const std::deque<SimulationTile>& expected) {
    ASSERT_EQ(strip.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(strip[i].height, expected[i].height) << "entry " << i;
    }
}

// The strip must behave as the double-ended queue it replaces, also when padding at the
// front outgrows the room it keeps there and the strip is refilled after that.
TEST(ReelStrip, BehavesLikeADoubleEndedQueueThroughGrowthAndRefills) {
    ReelStrip strip;
    std::deque<SimulationTile> expected;
    std::mt19937 random(11);
    int label = 0;
    for (int round = 0; round < 40; ++round) {
        strip.clear();
        expected.clear();
        const int operations = static_cast<int>(random() % 120);
        for (int i = 0; i < operations; ++i) {
            const SimulationTile tile{nullptr, ++label, false};
            if (random() % 3 == 0) {
                strip.push_front(tile);
                expected.push_front(tile);
            } else {
                strip.push_back(tile);
                expected.push_back(tile);
            }
        }
        expectSameTiles(strip, expected);
        if (!expected.empty()) {
            EXPECT_EQ(strip.front().height, expected.front().height);
            EXPECT_EQ(strip.end() - strip.begin(), static_cast<long>(expected.size()));
        }
    }
}

TEST(ReelStrip, AStripNeverFilledHasADefaultFront) {
    const ReelStrip strip;
    EXPECT_TRUE(strip.empty());
    EXPECT_EQ(strip.front().slotTile, nullptr);
    EXPECT_EQ(strip.front().height, 1);
}

}  // namespace
