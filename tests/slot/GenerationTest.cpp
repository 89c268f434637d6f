/*
 * Tests the random side of a spin, from the number generator through the weighted tile draw to the
 * strips and the window cut from them. Levels are built from small JSON tile lists; the generator
 * takes the tiles of the default mode, generateGrid fills one strip per reel, extractSlotGrid
 * picks the window and normaliseGrid then evens out the strips. Distributions are judged by
 * chi-squared against the configured weights. The random generator is shared by the whole process,
 * so tests whose result hangs on the drawn numbers seed it first.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/SimulationGrid.h"
#include "game/slot/TileGenerator.h"
#include "tests/slot/SlotTestSupport.h"

using slottest::chiSquared;
using slottest::oneModeLevel;
using slottest::TestLevel;

namespace {

// 99.9% quantiles of the chi-squared distribution: a failure is a real fault, not bad luck.
constexpr double kChi2Dof3 = 16.27;
// Three outcomes leave two degrees of freedom, and four leave three, so pick the limit by the
// number of counts.
constexpr double kChi2Dof2 = 13.82;

// The weights add up to 10, giving shares of 0.1 to 0.4. W3 alone has a flag and W4 alone has a
// pay table, so the teaser test can tell the two reasons for a boost apart.
const char* kWeightedTiles = R"([
    {"Name": "W1", "ItemKey": 1, "Probability": {"Default": 1}},
    {"Name": "W2", "ItemKey": 2, "Probability": {"Default": 2}},
    {"Name": "W3", "ItemKey": 3, "Probability": {"Default": 3}, "ExtraFlags": {"Default": {"Wild": true}}},
    {"Name": "W4", "ItemKey": 4, "Probability": {"Default": 4}, "Algorithm": "LeftToRight",
     "PayTable": [{"Count": 3, "Reward": 50}]}])";

// Counts by tile id less one, so the level's ids must be 1 to 4; another id would index outside
// the vector.
std::vector<long> drawCounts(const TileGenerator& generator, const TestLevel& level, bool teaser,
                             int draws) {
    std::vector<long> counts(4, 0);
    for (int i = 0; i < draws; ++i) {
        const SlotTile* tile = generator.generateTile(teaser);
        counts[tile->id - 1]++;
    }
    (void)level;
    return counts;
}

TEST(TileGenerator, DrawsTilesInProportionToTheirWeights) {
    TestLevel level(oneModeLevel("[3]", kWeightedTiles));
    ASSERT_TRUE(level.loaded) << level.errors;
    TileGenerator generator;
    generator.setCurrentTiles(&level.data().tiles.at(GameMode::Default));
    RandomNumberGenerator::seed(12345);
    // 200,000 draws should give about 20,000, 40,000, 60,000 and 80,000. The fixed seed makes the
    // outcome repeatable.
    auto counts = drawCounts(generator, level, false, 200000);
    EXPECT_LT(chiSquared(counts, {0.1, 0.2, 0.3, 0.4}), kChi2Dof3);
}

TEST(TileGenerator, TeaserWeightsBoostFlaggedAndTopPayingTilesOnly) {
    TestLevel level(oneModeLevel("[3]", kWeightedTiles));
    TileGenerator generator;
    generator.setTeaserStripMultiplier(2.0);  // takes effect at the next setCurrentTiles
    generator.setCurrentTiles(&level.data().tiles.at(GameMode::Default));
    // With a multiplier of 2 the weights 1, 2, 3, 4 become 1, 2, 6, 8, which add up to 17, the
    // divisor of the shares expected below.
    const auto& teaser = generator.getTeaserWeights();
    EXPECT_FLOAT_EQ(teaser[0].second, 1.0f);
    EXPECT_FLOAT_EQ(teaser[1].second, 2.0f);
    EXPECT_FLOAT_EQ(teaser[2].second, 6.0f);  // wild: a configured flag
    EXPECT_FLOAT_EQ(teaser[3].second, 8.0f);  // the highest-paying tile
    // The boost lives in a separate list: the normal weight of the same tile stays at 4.
    EXPECT_FLOAT_EQ(generator.getWeights()[3].second, 4.0f);

    RandomNumberGenerator::seed(777);
    auto counts = drawCounts(generator, level, true, 200000);
    EXPECT_LT(chiSquared(counts, {1 / 17.0, 2 / 17.0, 6 / 17.0, 8 / 17.0}), kChi2Dof3);
}

TEST(TileGenerator, MysteryReplacementsExcludeSpecialTilesButKeepWilds) {
    TestLevel level(oneModeLevel("[3]", R"([
        {"Name": "Plain", "ItemKey": 1, "Probability": {"Default": 1}},
        {"Name": "Wild", "ItemKey": 2, "Probability": {"Default": 1}, "ExtraFlags": {"Default": {"Wild": true}}},
        {"Name": "Mystery", "ItemKey": 3, "Probability": {"Default": 1}, "ExtraFlags": {"Default": {"Mystery": true}}},
        {"Name": "Gem", "ItemKey": 4, "Probability": {"Default": 1}, "ExtraFlags": {"Default": {"Ruby": true}}},
        {"Name": "Solo", "ItemKey": 5, "Probability": {"Default": 1}, "ExtraFlags": {"Default": {"NotSubstituteWild": true}}},
        {"Name": "Stack", "ItemKey": 6, "Probability": {"Default": 1}, "ExtraFlags": {"Default": {"Stacked": {"Height": [2]}}}},
        {"Name": "Single", "ItemKey": 7, "Probability": {"Default": 1}, "ExtraFlags": {"Default": {"StackedSingle": {"Height": [2]}}}},
        {"Name": "Grow", "ItemKey": 8, "Probability": {"Default": 1}, "ExtraFlags": {"Default": {"Expanding": true}}},
        {"Name": "GrowOne", "ItemKey": 9, "Probability": {"Default": 1}, "ExtraFlags": {"Default": {"ExpandingSingle": true}}}])"));
    ASSERT_TRUE(level.loaded) << level.errors;
    TileGenerator generator;
    generator.setCurrentTiles(&level.data().tiles.at(GameMode::Default));
    // The comparison covers order as well as content: replacements are expected in the order of
    // the tile list, as pointers to the level's own tiles.
    EXPECT_EQ(generator.getMysteryReplacingTiles(),
              (std::vector<const SlotTile*>{level.tile("Plain"), level.tile("Wild")}));
}

TEST(TileGenerator, ShortTileDrawEndsEvenWhenEveryTileIsStackedTall) {
    TestLevel level(oneModeLevel("[3]", R"([
        {"Name": "Tall", "ItemKey": 1, "Probability": {"Default": 1}, "ExtraFlags": {"Default": {"Stacked": {"Height": [2, 3]}}}}])"));
    ASSERT_TRUE(level.loaded) << level.errors;
    TileGenerator generator;
    generator.setCurrentTiles(&level.data().tiles.at(GameMode::Default));
    // The only tile is 2 or 3 cells high, so redrawing until a short one turns up would never
    // finish. The call has to return a one-cell tile all the same.
    EXPECT_EQ(generator.generateShortTile().height, 1);
}

TEST(TileGenerator, MultiplierCarriedAtHundredPercentAlwaysAndAtZeroAlmostNever) {
    TestLevel level(oneModeLevel("[3]", R"([
        {"Name": "Always", "ItemKey": 1, "Probability": {"Default": 1}, "Algorithm": "LeftToRight",
         "ExtraFlags": {"Default": {"Multiplier": {"Value": 2, "Probability": 100}}}},
        {"Name": "Never", "ItemKey": 2, "Probability": {"Default": 1}, "Algorithm": "LeftToRight",
         "ExtraFlags": {"Default": {"Multiplier": {"Value": 2, "Probability": 0}}}}])"));
    ASSERT_TRUE(level.loaded) << level.errors;
    TileGenerator generator;
    RandomNumberGenerator::seed(5);
    int always = 0, never = 0;
    for (int i = 0; i < 10000; ++i) {
        // The tile is passed in directly, so this generator needs no setCurrentTiles. The flag
        // adds 0 or 1, making the sums the number of tiles that carry a multiplier.
        always += generator.generateSimulationTileFromSlotTile(level.tile("Always")).hasMultiplier;
        never += generator.generateSimulationTileFromSlotTile(level.tile("Never")).hasMultiplier;
    }
    EXPECT_EQ(always, 10000);
    EXPECT_EQ(never, 0);
}

TEST(RandomNumberGenerator, SeedReproducesAndRangesHold) {
    RandomNumberGenerator::seed(99);
    std::vector<double> first;
    for (int i = 0; i < 5; ++i) {
        first.push_back(RandomNumberGenerator::getRandomNumber(0, 10));
    }
    RandomNumberGenerator::seed(99);
    for (int i = 0; i < 5; ++i) {
        // Exact equality is right for these doubles, since the same seed must repeat the same
        // words and the same arithmetic.
        EXPECT_EQ(RandomNumberGenerator::getRandomNumber(0, 10), first[i]);
    }
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        // Integer ranges include both ends, whereas a percentage can be 0 but must stay below 100.
        const int value = RandomNumberGenerator::getRandomInteger(2, 4);
        ASSERT_GE(value, 2);
        ASSERT_LE(value, 4);
        seen.insert(value);
        const double percent = RandomNumberGenerator::getRandomPercent();
        ASSERT_GE(percent, 0.0);
        ASSERT_LT(percent, 100.0);
    }
    // Three distinct values within 2 to 4 mean that both ends and the middle were drawn.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(RandomNumberGenerator::getRandomInteger(7, 7), 7);
}

// The integer draws are our own code, not the library's distribution: these are the values
// of one seeded sequence (drawn in this order), whatever standard library builds the game.
TEST(RandomNumberGenerator, IntegerDrawsFollowTheWrittenOutSequence) {
    struct Case {
        int a, b;
        std::vector<int> expected;
    };
    // The seed is set once for the whole table, so each row continues where the one above stopped.
    // Reordering rows or inserting one shifts the draws of those after it; add new rows at the
    // end.
    const std::vector<Case> cases = {
        {0, 1, {1, 1, 1, 1}},
        {0, 2, {0, 1, 0, 2}},
        {-3, 3, {-2, 3, -3, -3}},
        {0, 6, {5, 5, 4, 4}},
        {10, 1000, {479, 737, 454, 43}},
        {0, 2147483646, {41031863, 284448891, 1616192612, 1968626998}},
        {-2147483647 - 1, 2147483647, {440013151, -1535063697, 1983319563, 2144108316}},
    };
    RandomNumberGenerator::seed(2024);
    for (const Case& c : cases) {
        for (int expected : c.expected) {
            EXPECT_EQ(RandomNumberGenerator::getRandomInteger(c.a, c.b), expected)
                << "[" << c.a << ", " << c.b << "]";
        }
    }
}

class SimulationGridTest : public ::testing::Test {
protected:
    // Builds the level and points the generator, strips and window at its data. A failed load
    // leaves only this helper, so the test body would still go on.
    void load(const std::string& rowCounts, const std::string& tiles) {
        level = std::make_unique<TestLevel>(oneModeLevel(rowCounts, tiles));
        ASSERT_TRUE(level->loaded) << level->errors;
        const LevelData& data = level->data();
        generator.setCurrentTiles(&data.tiles.at(GameMode::Default));
        simulation.configure(data.rowCountsPerReel.at(GameMode::Default).get());
        slotGrid.configure(data.rowCountsPerReel.at(GameMode::Default).get());
    }
    // Length of a strip in cells, which differs from its tile count when stacks are present: a
    // stack of 3 and two single tiles are 3 tiles but 5 cells.
    int cells(int reel) const {
        int total = 0;
        for (int i = 0; i < simulation.getSimulationTilesCount(reel); ++i) {
            total += simulation.getSimulationTile(reel, i).height;
        }
        return total;
    }

    // Declared first and so destroyed last, because the members below are set up with data that
    // the level owns.
    std::unique_ptr<TestLevel> level;
    TileGenerator generator;
    SimulationGrid simulation{generator};
    SlotGrid slotGrid;
};

TEST_F(SimulationGridTest, AllSingleTilesShowTheWholeStripWithWindowAtZero) {
    load("[3, 3, 3]", R"([{"Name": "A", "ItemKey": 1, "Probability": {"Default": 1}},
                           {"Name": "B", "ItemKey": 2, "Probability": {"Default": 1}}])");
    RandomNumberGenerator::seed(3);
    for (int spin = 0; spin < 50; ++spin) {
        simulation.generateGrid();
        simulation.extractSlotGrid(slotGrid);
        for (int reel = 0; reel < 3; ++reel) {
            EXPECT_EQ(cells(reel), 3);
            EXPECT_EQ(simulation.getTopOffsets()[reel], 0);
            EXPECT_EQ(simulation.getBottomOffsets()[reel], 0);
            for (int row = 0; row < 3; ++row) {
                EXPECT_EQ(slotGrid.getSlotTile(reel, row),
                          simulation.getSimulationTile(reel, row).slotTile);
            }
        }
        // The top row index is 1, not 0, even when no strip reaches above the window.
        EXPECT_EQ(simulation.getTopRowIndex(), 1);
    }
}

TEST_F(SimulationGridTest, StackedTileWindowStartIsUniformOverTheStrip) {
    // One tall stack (height 3) among single tiles: a strip of 5 cells has offsets 0..2.
    load("[3]", R"([{"Name": "Stack", "ItemKey": 1, "Probability": {"Default": 1},
                     "ExtraFlags": {"Default": {"Stacked": {"Height": [3]}}}},
                    {"Name": "A", "ItemKey": 2, "Probability": {"Default": 2}}])");
    RandomNumberGenerator::seed(11);
    std::vector<long> offsets(3, 0);
    int strips = 0;
    // With weights 1 and 2, three draws hold exactly one stack 4 times in 9, so about 26,667 of
    // the 60,000 spins count, well over the 10,000 demanded below.
    for (int spin = 0; spin < 60000; ++spin) {
        simulation.generateGrid();
        int stacks = 0;
        for (int i = 0; i < simulation.getSimulationTilesCount(0); ++i) {
            stacks += simulation.getSimulationTile(0, i).height == 3;
        }
        simulation.extractSlotGrid(slotGrid);
        const int top = simulation.getTopOffsets()[0];
        // The bottom offset is what remains under the three visible rows: with 5 cells and a top
        // offset of 1 it is 5 - (1 + 3) = 1.
        ASSERT_EQ(simulation.getBottomOffsets()[0], cells(0) - (top + 3));
        // Other strips are left out because their range of offsets differs: without a stack there
        // are 3 cells and one possible start, with two stacks 7 cells and five.
        if (stacks == 1) {
            ASSERT_EQ(cells(0), 5);
            ASSERT_LE(top, 2);
            offsets[top]++;
            ++strips;
        }
    }
    ASSERT_GT(strips, 10000);
    EXPECT_LT(chiSquared(offsets, {1 / 3.0, 1 / 3.0, 1 / 3.0}), kChi2Dof2);
}

TEST_F(SimulationGridTest, StackedSingleBecomesSeparateOneCellCopies) {
    load("[4]", R"([{"Name": "Twin", "ItemKey": 1, "Probability": {"Default": 1},
                     "ExtraFlags": {"Default": {"StackedSingle": {"Height": [2]}}}}])");
    RandomNumberGenerator::seed(1);
    simulation.generateGrid();
    ASSERT_EQ(simulation.getSimulationTilesCount(0), 8);  // 4 draws of two copies each
    // The configured height of 2 sets the number of copies here, not the height of a tile, so the
    // strip is 8 tiles and 8 cells long.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(simulation.getSimulationTile(0, i).height, 1);
    }
}

TEST_F(SimulationGridTest, MysteryTilesOfOneSpinAllShowTheSameReplacement) {
    load("[3, 3, 3]", R"([{"Name": "Mystery", "ItemKey": 1, "Probability": {"Default": 10},
                           "ExtraFlags": {"Default": {"Mystery": true}}},
                          {"Name": "A", "ItemKey": 2, "Probability": {"Default": 1}},
                          {"Name": "B", "ItemKey": 3, "Probability": {"Default": 1}}])");
    RandomNumberGenerator::seed(21);
    std::set<int> replacementsSeen;
    for (int spin = 0; spin < 200; ++spin) {
        simulation.generateGrid();
        simulation.extractSlotGrid(slotGrid);
        const auto& mysteries = simulation.getMysteryDataArray();
        std::set<const SlotTile*> shown;
        // These tiles are one cell high, so a tile's index in the strip is also its row in the
        // window, and one position serves for both lookups.
        for (const MysteryTileData& m : mysteries) {
            shown.insert(m.tile.slotTile);
            EXPECT_EQ(slotGrid.getSlotTile(m.position.reel, m.position.row), m.tile.slotTile);
            // The strip keeps the mystery tile for the reels to draw it before the reveal.
            EXPECT_TRUE(simulation.getSimulationTile(m.position.reel, m.position.row)
                            .slotTile->extraFlags.mystery);
        }
        EXPECT_LE(shown.size(), 1u);
        // A spin may hold no mystery tile at all, and then there is no first element to read.
        if (!shown.empty()) {
            replacementsSeen.insert((*shown.begin())->id);
        }
        for (int reel = 0; reel < 3; ++reel) {
            for (int row = 0; row < 3; ++row) {
                EXPECT_FALSE(slotGrid.getSlotTile(reel, row)->extraFlags.mystery);
            }
        }
    }
    // Both ordinary tiles must turn up over the 200 spins, which shows that the replacement is
    // chosen anew between spins, and the mystery tile's own id 1 must not.
    EXPECT_EQ(replacementsSeen, (std::set<int>{2, 3}));
}

TEST_F(SimulationGridTest, NormaliseGivesEveryReelTheSameCellsAroundTheWindow) {
    load("[3, 3, 3, 3, 3]", R"([{"Name": "Stack", "ItemKey": 1, "Probability": {"Default": 1},
                                 "ExtraFlags": {"Default": {"Stacked": {"Height": [2, 4]}}}},
                                {"Name": "A", "ItemKey": 2, "Probability": {"Default": 1}},
                                {"Name": "Mult", "ItemKey": 3, "Probability": {"Default": 1},
                                 "Algorithm": "LeftToRight",
                                 "ExtraFlags": {"Default": {"Multiplier": {"Value": 2, "Probability": 100}}}}])");
    RandomNumberGenerator::seed(8);
    for (int spin = 0; spin < 200; ++spin) {
        simulation.generateGrid();
        simulation.extractSlotGrid(slotGrid);
        // Taken as a copy, so that the check after normaliseGrid compares with the offsets from
        // before it.
        const std::vector<int> topOffsets = simulation.getTopOffsets();
        simulation.normaliseGrid();
        EXPECT_EQ(simulation.getTopOffsets(), topOffsets);
        for (int reel = 0; reel < 5; ++reel) {
            // Stacks of 2 or 4 cells make the strips unequal before this point. Afterwards, a top
            // row index of 2 and a largest bottom offset of 3, for instance, mean 2 + 3 + 3 = 8
            // cells on each reel.
            EXPECT_EQ(cells(reel),
                      simulation.getTopRowIndex() + 3 + simulation.getMaxBottomOffset());
            for (int row = 0; row < 3; ++row) {
                // Evening out the strips must not move the window: looking up a tile by its window
                // position still finds what extractSlotGrid read earlier.
                EXPECT_EQ(simulation.getSimulationTileByPosition({reel, row}).slotTile,
                          slotGrid.getSlotTile(reel, row));
            }
        }
        for (const MultiplierTile& m : simulation.getMultiplierDataArray()) {
            // Only this tile can carry a multiplier, so a recorded position that shows another
            // tile would point at the wrong cell.
            EXPECT_EQ(slotGrid.getSlotTile(m.position.reel, m.position.row), level->tile("Mult"));
            EXPECT_EQ(m.value, 2);
        }
    }
}

}  // namespace
