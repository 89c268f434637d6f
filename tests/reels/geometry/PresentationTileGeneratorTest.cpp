/*
 * Checks the generator of the filler tiles that scroll past during a spin against the slot engine
 * whose tiles it uses. One test plays the same seeded spins with and without filler draws and
 * expects equal grids, which holds only if the filler leaves RandomNumberGenerator's sequence
 * untouched. The other compares many draws with the teaser weights, then checks stack heights and
 * seeding.
 */
#include "game/reels/PresentationTileGenerator.h"

#include <gtest/gtest.h>

#include <map>

#include "game/slot/RandomNumberGenerator.h"
#include "tests/reels/ReelsLevel.h"

namespace {

using reels_test::SlotLevel;

// A null filler gives the plain run to compare with. The engine calls are the same in both runs,
// so a difference in the grids can only come from the filler draws.
std::vector<int> spinGrids(SlotLevel& level, int spins, PresentationTileGenerator* filler) {
    std::vector<int> grids;  // tile ids, spin after spin
    for (int i = 0; i < spins; ++i) {
        level.spinner.spin();
        level.spinner.getSimulationGrid().normaliseGrid();
        if (filler != nullptr) {
            // As many filler tiles as a spin's reels scroll past, and more.
            for (int n = 0; n < 400; ++n) {
                filler->generateSimulationTile(true);
            }
            // Also tries the second way to make filler, from a given tile, as it must leave the
            // engine's numbers alone too.
            filler->generateSimulationTileFromSlotTile(
                level.spinner.getSlotGrid().getSlotTile(0, 0));
        }
        for (const SlotTile* tile : level.visibleTiles()) {
            // An empty cell is kept as -1, so gaps are compared as well.
            grids.push_back(tile != nullptr ? tile->id : -1);
        }
    }
    return grids;
}

TEST(PresentationTileGenerator, FillerDrawsLeaveTheSlotEnginesSpinsAlone) {
    for (int levelIndex : {0, 2}) {
        engine::EventDispatcher dispatcher;
        SlotLevel bare(dispatcher, levelIndex);
        ASSERT_TRUE(bare.loaded);
        RandomNumberGenerator::seed(1234);
        const auto expected = spinGrids(bare, 30, nullptr);

        engine::EventDispatcher otherDispatcher;
        SlotLevel shown(otherDispatcher, levelIndex);
        PresentationTileGenerator filler(shown.spinner.getTileGenerator());
        // Seeded after the level and the filler are built, at the same point as the bare run, so
        // draws made while building cannot shift the sequence.
        RandomNumberGenerator::seed(1234);
        EXPECT_TRUE(spinGrids(shown, 30, &filler) == expected) << "level" << levelIndex;
    }
}

TEST(PresentationTileGenerator, FollowsTheTeaserWeightsAndStackHeightsOfTheMode) {
    engine::EventDispatcher dispatcher;
    SlotLevel level(dispatcher, 2);
    ASSERT_TRUE(level.loaded);
    PresentationTileGenerator filler(level.spinner.getTileGenerator());
    filler.seed(5);
    std::map<int, int> counts;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const SimulationTile tile = filler.generateSimulationTile(true);
        ASSERT_NE(tile.slotTile, nullptr);
        ++counts[tile.slotTile->id];
        if (const auto& stacked = tile.slotTile->extraFlags.stacked) {
            EXPECT_NE(std::find(stacked->heights.begin(), stacked->heights.end(), tile.height),
                      stacked->heights.end());
        } else if (!tile.slotTile->extraFlags.stackedSingle) {
            EXPECT_EQ(tile.height, 1);
        }
    }
    const TileGenerator::Weights& weights = level.spinner.getTileGenerator().getTeaserWeights();
    double total = 0.0;
    for (const auto& entry : weights) {
        total += entry.second;
    }
    for (const auto& entry : weights) {
        const double expected = draws * entry.second / total;
        // The margin is at least five standard deviations plus 5: for 2000 expected draws, 5 *
        // 44.7 + 5, about 229 either way. A tile that was never drawn reads as 0 from the map.
        EXPECT_NEAR(counts[entry.first], expected, 5.0 * std::sqrt(expected) + 5.0)
            << "tile " << entry.first;
    }

    // Seeded, the filler repeats itself.
    PresentationTileGenerator again(level.spinner.getTileGenerator());
    // The filler has already made 20000 draws, so matching a new generator shows that seed()
    // discards its earlier state.
    filler.seed(77);
    again.seed(77);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(filler.generateSimulationTile(true).slotTile,
                  again.generateSimulationTile(true).slotTile);
    }
}

}  // namespace
