/*
 * Plays the packaged levels for thousands of seeded spins and compares a hash of the results with
 * committed values, so a change in game outcomes shows up as a mismatch. hashRun connects a mode
 * manager, a spinner and a recording outcome storage, and after each spin mixSpinResults feeds
 * their state into a RunHash. The hash depends on the order of the values, and the random
 * generator is seeded through a static call. Reordering the mixing or the steps of the loop can
 * therefore change the hash even when the game is the same.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/events/EventDispatcher.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"
#include "tests/slot/SlotTestSupport.h"

using slottest::RecordingOutcomeStorage;
using slottest::TestLevel;

namespace {

// FNV-1a over 64-bit values: any change in what a spin produces changes the hash.
class RunHash {
public:
    // Feeds the eight bytes in turn, lowest first: 258 gives 2, 1 and then six zeros. The zeros
    // count too, as each one still multiplies the hash. Taking bytes by shifting makes the result
    // independent of the machine's byte order.
    void mix(long long value) {
        for (int byte = 0; byte < 8; ++byte) {
            m_hash ^= static_cast<std::uint64_t>(value >> (8 * byte)) & 0xff;
            // Unsigned overflow wraps modulo 2^64, which the hash relies on.
            m_hash *= 1099511628211ULL;
        }
    }
    void mix(const TilePosition& position) {
        mix(position.reel);
        mix(position.row);
    }
    // An empty cell is mixed as -1 rather than skipped, so a missing tile still changes the hash.
    void mix(const SlotTile* tile) { mix(tile ? tile->id : -1); }
    void mix(const SimulationTile& tile) {
        mix(tile.slotTile);
        mix(tile.height);
        mix(tile.hasMultiplier);
    }
    void mix(const WinData& win) {
        mix(win.credits);
        mix(win.multiplier);
        mix(win.tile);
        mix(win.winlineId);
        mix(win.matchCount);
        // The count goes in ahead of the positions, so a win with fewer cells cannot blend into
        // the values that follow it.
        mix(static_cast<long long>(win.positions.size()));
        for (const TilePosition& position : win.positions) {
            mix(position);
        }
    }
    std::uint64_t value() const { return m_hash; }

private:
    // Start value of the hash; the committed values depend on it.
    std::uint64_t m_hash = 1469598103934665603ULL;
};

// Reads the state one spin has left in the spinner and the outcome storage. The sequence of
// sections and fields is part of the committed hashes, so adding, dropping or moving a line here
// means new values for the packaged levels.
void mixSpinResults(RunHash& hash, const Spinner& spinner, const RecordingOutcomeStorage& outcome) {
    const SimulationGrid& strips = spinner.getSimulationGrid();
    hash.mix(strips.getTopRowIndex());
    hash.mix(strips.getMaxBottomOffset());
    // Each reel is covered over its full strip, not just the rows on show, so differences outside
    // the grid count as well.
    for (int reel = 0; reel < strips.getReelsCount(); ++reel) {
        hash.mix(strips.getTopOffsets()[reel]);
        hash.mix(strips.getBottomOffsets()[reel]);
        hash.mix(strips.getSimulationTilesCount(reel));
        for (int index = 0; index < strips.getSimulationTilesCount(reel); ++index) {
            hash.mix(strips.getSimulationTile(reel, index));
        }
    }
    for (const MultiplierTile& multiplier : strips.getMultiplierDataArray()) {
        hash.mix(multiplier.slotTile);
        hash.mix(multiplier.position);
        hash.mix(multiplier.value);
    }
    for (const MysteryTileData& mystery : strips.getMysteryDataArray()) {
        hash.mix(mystery.tile);
        hash.mix(mystery.position);
    }
    const SlotGrid& grid = spinner.getSlotGrid();
    for (int reel = 0; reel < grid.getReelsCount(); ++reel) {
        for (int row = 0; row < grid.getRowsCountForReel(reel); ++row) {
            hash.mix(grid.getSlotTile(reel, row));
        }
    }
    hash.mix(spinner.getTensionDetector().getReelPosition());
    for (const WinData& win : spinner.getWinDetector().getWinDataArray()) {
        hash.mix(win);
    }
    for (const ExpandedTile& expanded : spinner.getWinDetector().getExpandedTiles()) {
        hash.mix(expanded.reel);
        hash.mix(expanded.row);
        hash.mix(expanded.perCellExpansion);
        for (int row : expanded.rows) {
            hash.mix(row);
        }
    }
    // Stickies last beyond one spin, so their remaining spins and displacements are hashed along
    // with the cell they occupy.
    for (const auto& sticky : spinner.getStickyTileProcessor().getStickyDataArray()) {
        hash.mix(sticky->slotTile);
        hash.mix(sticky->position);
        hash.mix(sticky->duration);
        hash.mix(sticky->remainingSpins);
        hash.mix(sticky->reelDisplacement.wrapped);
        hash.mix(sticky->reelDisplacement.step);
        hash.mix(sticky->rowDisplacement.wrapped);
        hash.mix(sticky->rowDisplacement.step);
    }
    // Rubies and triggers come from the storage that the spinner was given, not from the spinner
    // itself.
    for (const TilePosition& ruby : outcome.rubies) {
        hash.mix(ruby);
    }
    for (const TriggerData& trigger : outcome.triggers) {
        hash.mix(trigger.tile);
        hash.mix(trigger.winlineId);
        // Missing action properties give -1, which keeps them apart from properties with a count
        // of 0.
        hash.mix(trigger.actionProperties ? trigger.actionProperties->freeSpinCount : -1);
        for (const TilePosition& position : trigger.positions) {
            hash.mix(position);
        }
    }
    for (const TriggerTransition& transition :
         spinner.getTriggerDetector().getTriggerTransitions()) {
        hash.mix(transition.tileId);
        hash.mix(transition.priority);
        hash.mix(static_cast<int>(transition.targetMode));
    }
}

// Runs a packaged machine the way the game scene does (tension on, reels normalised after
// every spin, a teaser draw for the scrolling reels, modes followed) and hashes everything a
// spin leaves behind: strips, offsets, grids, wins, expansions, stickies, rubies, triggers.
std::uint64_t hashRun(const LevelData& level, std::uint32_t seed, int spins) {
    engine::EventDispatcher dispatcher;
    RecordingOutcomeStorage outcome;
    GameModeManager modes{dispatcher};
    Spinner spinner{modes, outcome};
    // The manager receives a pointer to the caller's level, so the level has to stay alive for the
    // whole run.
    modes.setLevelData(&level);
    spinner.setTeaserStripMultiplier(2.5);
    spinner.getTensionDetector().setTensionSequenceEnabled(true);
    // Reseeding on each call makes a run independent of the tests that ran before it.
    RandomNumberGenerator::seed(seed);
    RunHash hash;
    for (int spin = 0; spin < spins; ++spin) {
        // Drops the previous spin's rubies and triggers, so that mixSpinResults sees only the
        // current ones.
        outcome.clear();
        spinner.spin();
        // Has to come before normaliseGrid, so that the strips and offsets are hashed as the spin
        // left them.
        mixSpinResults(hash, spinner, outcome);
        spinner.getSimulationGrid().normaliseGrid();
        const SimulationGrid& strips = spinner.getSimulationGrid();
        // After normalising, only the tile at row 0 of each reel is mixed, which is enough to
        // notice a strip that ended up shifted.
        for (int reel = 0; reel < strips.getReelsCount(); ++reel) {
            hash.mix(strips.getSimulationTileByPosition({reel, 0}));
        }
        hash.mix(spinner.getTileGenerator().generateTile(true));
        // Applies this spin's transitions before the next spin, which then plays in the new mode.
        // The mode and the free spins left are hashed after the update.
        modes.updateGameMode(spinner.getTriggerDetector().getTriggerTransitions());
        hash.mix(static_cast<int>(modes.getCurrentGameMode()));
        hash.mix(modes.getFreeSpinsLeft());
    }
    return hash.value();
}

// Builds the path from SLOTS_SOURCE_DIR, so the test does not depend on the working directory. A
// failed load is recorded with its errors, but the level is still returned.
std::unique_ptr<TestLevel> loadPackaged(const std::string& levelDir) {
    auto level = std::make_unique<TestLevel>(
        slottest::readFile(std::string(SLOTS_SOURCE_DIR) + "/" + levelDir + "/LevelConfig.json"));
    EXPECT_TRUE(level->loaded) << level->errors;
    return level;
}

std::uint64_t hashGameRun(const std::string& levelDir, std::uint32_t seed, int spins) {
    // The temporary level lives until the end of the full expression, so the reference from data()
    // stays valid while hashRun uses it.
    return hashRun(loadPackaged(levelDir)->data(), seed, spins);
}

struct GoldenRun {
    const char* levelDir;
    // Belongs to one seed and spin count; both tests below use the same pair and so share this
    // value.
    std::uint64_t hash;
};

class PackagedLevelGolden : public testing::TestWithParam<GoldenRun> {};

// The values change only when the game's outcomes change: update them deliberately, never to
// make a failing build pass.
TEST_P(PackagedLevelGolden, TwentyThousandGameSpinsHashToTheCommittedValue) {
    EXPECT_EQ(hashGameRun(GetParam().levelDir, 20261224, 20000), GetParam().hash)
        << GetParam().levelDir;
}

// The spin path reads each mode's compiled table: a copy of the definition that outlives the
// loaded one, and a definition built without tables (compiled by the mode manager), must
// play exactly the same game.
TEST_P(PackagedLevelGolden, ACopiedOrUncompiledDefinitionPlaysTheSameGame) {
    std::unique_ptr<TestLevel> loaded = loadPackaged(GetParam().levelDir);
    const LevelData copy = loaded->data();
    LevelData uncompiled = loaded->data();
    // Removes the tables from this copy only, so the mode manager has to compile them itself.
    uncompiled.compiledModes.clear();
    // Destroys the loaded level before either run, so a copy that still pointed into it would not
    // go unnoticed so easily.
    loaded.reset();
    EXPECT_EQ(hashRun(copy, 20261224, 20000), GetParam().hash) << "copy";
    EXPECT_EQ(hashRun(uncompiled, 20261224, 20000), GetParam().hash) << "without tables";
}

INSTANTIATE_TEST_SUITE_P(Machines, PackagedLevelGolden,
                         testing::Values(GoldenRun{"content/levels/level0", 708959419359799755ULL},
                                         GoldenRun{"content/levels/level1", 6370669189019010943ULL},
                                         GoldenRun{"content/levels/level2", 321343086632558836ULL},
                                         GoldenRun{"content/levels/level3",
                                                   7450256430305106979ULL}),
                         [](const testing::TestParamInfo<GoldenRun>& info) {
                             // Cuts off the 15 characters of "content/levels/", leaving names such
                             // as level0. GoogleTest does not accept slashes in these names, and a
                             // level kept in another folder would need a different cut.
                             return std::string(info.param.levelDir).substr(15);
                         });

}  // namespace
