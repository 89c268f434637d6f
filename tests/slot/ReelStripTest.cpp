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

// The window is placed from the cells the strip says it covers, so they must follow every
// way of filling it: both ends, the bulk append of one-cell entries, growth and refills.
TEST(ReelStrip, KeepsTheCellsItsEntriesCoverThroughEveryFill) {
    ReelStrip strip;
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
        if (round % 5 == 4) {
            strip.reset();  // as a mode change leaves it
            EXPECT_EQ(strip.cells(), 0);
            EXPECT_TRUE(strip.empty());
        }
        strip.clear();
        EXPECT_EQ(strip.cells(), 0);
        EXPECT_TRUE(strip.oneCellEntries());
        const bool tall = round % 2 == 1;
        const int operations = static_cast<int>(random() % 60);
        for (int i = 0; i < operations; ++i) {
            const int height = tall ? 1 + static_cast<int>(random() % 4) : 1;
            const SimulationTile tile{nullptr, height, false};
            switch (random() % 5) {
                case 0:
                    strip.push_front(tile);
                    break;
                case 1:
                    strip.push_back(tile);
                    break;
                case 2:
                    strip.reserveBack(1);
                    strip.pushBackUnchecked(tile);
                    break;
                case 3: {
                    // Written through the room's pointer, counted by the caller.
                    const std::size_t entries = random() % 3;
                    SimulationTile* out = strip.backRoom(entries);
                    int written = 0;
                    int notOneCell = 0;
                    for (std::size_t e = 0; e < entries; ++e) {
                        out[e] = tile;
                        written += tile.height;
                        notOneCell |= tile.height ^ 1;
                    }
                    strip.commitBack(entries, written, notOneCell);
                    break;
                }
                default: {
                    const std::size_t entries = random() % 3;
                    SimulationTile* out = strip.appendBack(entries);
                    for (std::size_t e = 0; e < entries; ++e) {
                        out[e] = {nullptr, 1, false};
                    }
                }
            }
        }
        int cells = 0;
        bool oneCell = true;
        for (const SimulationTile& tile : strip) {
            cells += tile.height;
            oneCell = oneCell && tile.height == 1;
        }
        EXPECT_EQ(strip.cells(), cells) << "round " << round;
        EXPECT_EQ(strip.oneCellEntries(), oneCell) << "round " << round;
    }
}

// A strip holding no entry, never filled, emptied for a fill or reset after one, gives the
// default tile, never what an earlier fill left in its memory.
TEST(ReelStrip, AStripWithoutEntriesHasADefaultFront) {
    ReelStrip strip;
    const auto expectDefaultFront = [&strip](const char* when) {
        EXPECT_TRUE(strip.empty()) << when;
        EXPECT_EQ(strip.front().slotTile, nullptr) << when;
        EXPECT_EQ(strip.front().height, 1) << when;
    };
    expectDefaultFront("never filled");
    strip.clear();
    strip.push_back({nullptr, 3, false});
    EXPECT_EQ(strip.front().height, 3);
    strip.clear();
    expectDefaultFront("emptied for a fill");
    strip.push_back({nullptr, 2, false});
    strip.reset();
    expectDefaultFront("reset");
    strip.push_front({nullptr, 4, false});
    EXPECT_EQ(strip.front().height, 4);
    EXPECT_EQ(strip.cells(), 4);
}

}  // namespace
