/*
 * Checks that generating a spin and reading its window in one call equals doing so in two. Two
 * rigs share one level but have their own generator, strips and grid; for each spin both start
 * from the same seed, one calls generateAndExtract, the other generateGrid and then
 * extractSlotGrid. The next random number is compared as well as the strips, offsets and window,
 * so a pass that shows the right tiles but uses a different number of draws still fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/SimulationGrid.h"
#include "game/slot/TileGenerator.h"
#include "tests/slot/SlotTestSupport.h"

using slottest::oneModeLevel;
using slottest::TestLevel;

namespace {

// One generator, strip set and grid for a level's "Default" mode.
struct GenerationRig {
    // The generator is given a pointer into the level's own data, so the level must outlive the
    // rig.
    explicit GenerationRig(const TestLevel& level) {
        const LevelData& data = level.data();
        generator.setCurrentTiles(&data.tiles.at(GameMode::Default));
        simulation.configure(data.rowCountsPerReel.at(GameMode::Default).get());
        grid.configure(data.rowCountsPerReel.at(GameMode::Default).get());
    }
    TileGenerator generator;
    // Initialised with the generator, which therefore has to be declared above it.
    SimulationGrid simulation{generator};
    SlotGrid grid;
};

// Counts are asserted before the loops because the indexes run to the fused rig's counts and would
// otherwise overrun a shorter strip. Tiles are compared as pointers, which works because both rigs
// draw from one level.
void expectSameSpin(const GenerationRig& fused, const GenerationRig& separate, int spin) {
    const SimulationGrid& a = fused.simulation;
    const SimulationGrid& b = separate.simulation;
    ASSERT_EQ(a.getReelsCount(), b.getReelsCount());
    EXPECT_EQ(a.getTopOffsets(), b.getTopOffsets()) << "spin " << spin;
    EXPECT_EQ(a.getBottomOffsets(), b.getBottomOffsets()) << "spin " << spin;
    EXPECT_EQ(a.getTopRowIndex(), b.getTopRowIndex());
    EXPECT_EQ(a.getMaxBottomOffset(), b.getMaxBottomOffset());
    EXPECT_EQ(a.getMultiplierDataArray().size(), b.getMultiplierDataArray().size());
    EXPECT_EQ(a.getMysteryDataArray().size(), b.getMysteryDataArray().size());
    EXPECT_EQ(fused.generator.getMysteryReplacingTile(),
              separate.generator.getMysteryReplacingTile());
    for (int reel = 0; reel < a.getReelsCount(); ++reel) {
        ASSERT_EQ(a.getSimulationTilesCount(reel), b.getSimulationTilesCount(reel));
        for (int i = 0; i < a.getSimulationTilesCount(reel); ++i) {
            EXPECT_EQ(a.getSimulationTile(reel, i).slotTile, b.getSimulationTile(reel, i).slotTile);
            EXPECT_EQ(a.getSimulationTile(reel, i).height, b.getSimulationTile(reel, i).height);
        }
        for (int row = 0; row < fused.grid.getRowsCountForReel(reel); ++row) {
            EXPECT_EQ(fused.grid.getSlotTile(reel, row), separate.grid.getSlotTile(reel, row))
                << "spin " << spin << " cell " << reel << "," << row;
        }
    }
}

// generateAndExtract must give what generateGrid then extractSlotGrid give, draw for draw:
// on plain tiles (the fused pass) and on stacks, mystery tiles and multipliers (not fused).
class FusedGeneration : public testing::TestWithParam<const char*> {};

TEST_P(FusedGeneration, GivesTheSameStripsGridAndDrawsAsTheTwoStepsApart) {
    // One reel has four rows, so a pass that took the same height for all reels would show up.
    TestLevel level(oneModeLevel("[3, 3, 4, 3, 3]", GetParam()));
    ASSERT_TRUE(level.loaded) << level.errors;
    GenerationRig fused(level);
    GenerationRig separate(level);
    for (int spin = 0; spin < 300; ++spin) {
        // Reseeding per spin keeps a mismatch from spreading through the random sequence, while
        // the rigs themselves are reused, so anything left over from the last spin is tested too.
        RandomNumberGenerator::seed(1000 + spin);
        fused.simulation.generateAndExtract(fused.grid);
        const double nextFused = RandomNumberGenerator::getRandomNumber(0.0, 1.0);
        RandomNumberGenerator::seed(1000 + spin);
        separate.simulation.generateGrid();
        separate.simulation.extractSlotGrid(separate.grid);
        const double nextSeparate = RandomNumberGenerator::getRandomNumber(0.0, 1.0);
        EXPECT_EQ(nextFused, nextSeparate) << "different draws consumed in spin " << spin;
        expectSameSpin(fused, separate, spin);
    }
}

INSTANTIATE_TEST_SUITE_P(Tiles, FusedGeneration,
                         testing::Values(
                             R"([{"Name": "A", "ItemKey": 1, "Probability": {"Default": 5}},
            {"Name": "B", "ItemKey": 2, "Probability": {"Default": 2.5}},
            {"Name": "W", "ItemKey": 3, "Probability": {"Default": 1}, "ExtraFlags": {"Default": {"Wild": true}}}])",
                             R"([{"Name": "A", "ItemKey": 1, "Probability": {"Default": 5}},
            {"Name": "S", "ItemKey": 2, "Probability": {"Default": 2}, "ExtraFlags": {"Default": {"Stacked": {"Height": [2, 3]}}}},
            {"Name": "Q", "ItemKey": 3, "Probability": {"Default": 2}, "ExtraFlags": {"Default": {"Mystery": true}}},
            {"Name": "M", "ItemKey": 4, "Probability": {"Default": 1}, "Algorithm": "LeftToRight", "ExtraFlags": {"Default": {"Multiplier": {"Value": 2, "Probability": 50}}}}])"));

}  // namespace
