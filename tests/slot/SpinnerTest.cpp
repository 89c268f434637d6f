/*
 * Plays whole spins through a Spinner wired to a real GameModeManager, an event dispatcher and a
 * recording outcome storage, and checks what each spin leaves behind. A spin fills the slot grid,
 * puts sticky tiles on it and reports wins, rubies and triggers to the storage. Its trigger
 * transitions are then handed to the mode manager, which may switch mode before the next spin. The
 * random generator is shared by the whole program, so tests that depend on the draw seed it first.
 * The last test folds thousands of spins into one hash, so a change in outcomes shows up as a
 * different number.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/events/EventDispatcher.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"
#include "tests/slot/SlotTestSupport.h"

using slottest::oneModeLevel;
using slottest::RecordingOutcomeStorage;
using slottest::TestLevel;

namespace {

// Members are built in the order they are declared: the mode manager needs the dispatcher, and the
// spinner needs the manager and the storage. The level is handed over only in the constructor
// body, when the spinner already exists to hear of the first mode. The manager keeps pointers into
// the level, so the level must outlive the rig.
struct SpinnerRig {
    explicit SpinnerRig(const LevelData& level) { modes.setLevelData(&level); }
    engine::EventDispatcher dispatcher;
    RecordingOutcomeStorage outcome;
    GameModeManager modes{dispatcher};
    Spinner spinner{modes, outcome};
};

TEST(Spinner, EnteringALevelConfiguresTheGridsForDefault) {
    TestLevel level = TestLevel::fromFixture("modes.json");
    ASSERT_TRUE(level.loaded) << level.errors;
    SpinnerRig rig(level.data());
    // Comparing with a one-element list also proves that the mode is reported once, not twice.
    EXPECT_EQ(rig.outcome.modes, std::vector<GameMode>{GameMode::Default});
    EXPECT_EQ(rig.spinner.getSlotGrid().getReelsCount(), 5);
    EXPECT_EQ(rig.spinner.getSlotGrid().getMaxRows(), 3);
    EXPECT_EQ(rig.spinner.getSimulationGrid().getReelsCount(), 5);
    EXPECT_EQ(rig.spinner.getTileGenerator().getCurrentTiles().size(), 5u);
}

TEST(Spinner, SpinWithoutWinsRubiesOrTriggersReportsNothing) {
    // The strip has a single tile, so each cell must be X whatever numbers are drawn, and no seed
    // is needed.
    TestLevel level(oneModeLevel(
        "[3, 3, 3]", R"([{"Name": "X", "ItemKey": 1, "Probability": {"Default": 1}}])"));
    ASSERT_TRUE(level.loaded) << level.errors;
    SpinnerRig rig(level.data());
    // Drops what was recorded while the level was being entered, so that only the spin's own calls
    // are checked.
    rig.outcome.calls.clear();
    rig.spinner.spin();
    EXPECT_TRUE(rig.outcome.calls.empty());
    EXPECT_EQ(rig.spinner.getSlotGrid().getSlotTile(2, 2), level.tile("X"));
}

TEST(Spinner, ReportsWinsThenRubiesThenTriggers) {
    TestLevel level(oneModeLevel(
        "[2, 2, 2]",
        R"([{"Name": "A", "ItemKey": 1, "Probability": {"Default": 2}, "Algorithm": "Scatter",
             "PayTable": [{"Count": 2, "Reward": 1}]},
            {"Name": "Gem", "ItemKey": 2, "Probability": {"Default": 1}, "ExtraFlags": {"Default": {"Ruby": true}}},
            {"Name": "T", "ItemKey": 3, "Probability": {"Default": 1}}])",
        R"([{"CurrentMode": ["Default"], "ChangeGameModeTo": "Default", "TransitionType": "Direct",
             "Priority": 1, "Tile": "T", "Algorithm": "Scatter", "Rule": [{"Count": 1}]}])"));
    ASSERT_TRUE(level.loaded) << level.errors;
    SpinnerRig rig(level.data());
    RandomNumberGenerator::seed(17);
    const std::vector<std::string> order = {"addWin", "addRubies", "addTriggers"};
    int spinsWithAllThree = 0;
    for (int spin = 0; spin < 300; ++spin) {
        rig.outcome.calls.clear();
        rig.spinner.spin();
        // `next` only moves forward and stays put on a match, so repeated and skipped calls are
        // both accepted. The calls addWin, addTriggers move it from 0 to 2 and pass; addTriggers,
        // addWin push it from 2 to 3, past the end, and fail.
        std::size_t next = 0;
        for (const std::string& call : rig.outcome.calls) {
            while (next < order.size() && order[next] != call) {
                ++next;
            }
            ASSERT_LT(next, order.size()) << "out of order: " << call;
        }
        // Counts the spins with exactly three calls. The bound after the loop makes sure the order
        // was tested on full spins and not just on spins with one report or none.
        spinsWithAllThree += rig.outcome.calls.size() == 3;
    }
    EXPECT_GT(spinsWithAllThree, 10);
}

TEST(Spinner, ModeChangeReconfiguresForTheNewMode) {
    TestLevel level = TestLevel::fromFixture("modes.json");
    ASSERT_TRUE(level.loaded) << level.errors;
    SpinnerRig rig(level.data());
    RandomNumberGenerator::seed(2);
    // Stops as soon as free spins begin; the limit of 5000 keeps a level that never triggers from
    // looping forever, and the assertion after the loop then fails.
    for (int spin = 0; spin < 5000 && rig.modes.getCurrentGameMode() != GameMode::FreeSpin;
         ++spin) {
        rig.spinner.spin();
        rig.modes.updateGameMode(rig.spinner.getTriggerDetector().getTriggerTransitions());
    }
    ASSERT_EQ(rig.modes.getCurrentGameMode(), GameMode::FreeSpin);
    EXPECT_EQ(rig.outcome.modes.back(), GameMode::FreeSpin);
    rig.spinner.spin();
    EXPECT_EQ(rig.spinner.getSlotGrid().getMaxRows(), 4);
    EXPECT_EQ(rig.spinner.getSimulationGrid().getTopOffsets().size(), 5u);
    // Compares addresses, so the tile must come from the free spin mode's own list; an equal tile
    // of the Default list would not do.
    EXPECT_EQ(rig.spinner.getTileGenerator().getCurrentTiles().front(),
              &level.data().tiles.at(GameMode::FreeSpin).front());
}

TEST(Spinner, StickyTilesFromAWinAreOnTheNextGridBeforeEvaluation) {
    TestLevel level(oneModeLevel(
        "[3, 3, 3]",
        R"([{"Name": "S", "ItemKey": 1, "Probability": {"Default": 1}, "Algorithm": "Scatter",
             "PayTable": [{"Count": 2, "Reward": 1}], "ExtraFlags": {"Default": {"Sticky": {"Duration": 2}}}},
            {"Name": "X", "ItemKey": 2, "Probability": {"Default": 6}}])"));
    ASSERT_TRUE(level.loaded) << level.errors;
    SpinnerRig rig(level.data());
    RandomNumberGenerator::seed(9);
    int checked = 0;
    for (int spin = 0; spin < 200; ++spin) {
        // The positions are copied before the spin, because the spin itself counts stickies down
        // and drops the used-up ones. An entry with no spins left is skipped, since it will not be
        // applied again. The flag gives no direction, so the tile must turn up on the same cell.
        std::vector<TilePosition> sticky;
        for (const auto& s : rig.spinner.getStickyTileProcessor().getStickyDataArray()) {
            if (s->remainingSpins > 0) {
                sticky.push_back(s->position);
            }
        }
        rig.spinner.spin();
        for (const TilePosition& p : sticky) {
            EXPECT_EQ(rig.spinner.getSlotGrid().getSlotTile(p.reel, p.row), level.tile("S"));
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
}

TEST(Spinner, LogOutputPadsOrCutsNamesToTwentyCharacters) {
    TestLevel level(oneModeLevel(
        "[2, 1]",
        R"([{"Name": "AVeryLongTileNameIndeedYes", "ItemKey": 1, "Probability": {"Default": 1}}])"));
    ASSERT_TRUE(level.loaded) << level.errors;
    SpinnerRig rig(level.data());
    rig.spinner.spin();
    // The name has 26 characters and keeps its first 20. The second reel has one row, so row 2
    // shows the first reel's tile alone.
    EXPECT_EQ(rig.spinner.logOutput(),
              "row 1 AVeryLongTileNameIndAVeryLongTileNameInd\n"
              "row 2 AVeryLongTileNameInd\n");
}

// Pins the whole spin path: generation, offsets, stickies, wins, triggers and mode changes.
std::uint64_t hashLevelRun(const std::string& levelDir, std::uint32_t seed, int spins) {
    TestLevel level(
        slottest::readFile(std::string(SLOTS_SOURCE_DIR) + "/" + levelDir + "/LevelConfig.json"));
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
    // function must return a hash.
    EXPECT_TRUE(level.loaded) << level.errors;
    SpinnerRig rig(level.data());
    // Seeded after the rig is set up, so the spins start from the same random state whatever ran
    // before.
    RandomNumberGenerator::seed(seed);
    std::uint64_t hash = 1469598103934665603ULL;
    // Feeds a value in as eight bytes, lowest first: 258 gives 2, 1 and six zeros. Each byte is
    // followed by a multiplication, so the order of the values counts, and reordering the calls
    // below changes the hash.
    auto mix = [&hash](long long value) {
        for (int byte = 0; byte < 8; ++byte) {
            hash ^= static_cast<std::uint64_t>(value >> (8 * byte)) & 0xff;
            hash *= 1099511628211ULL;
        }
    };
    for (int spin = 0; spin < spins; ++spin) {
        rig.spinner.spin();
        const SlotGrid& grid = rig.spinner.getSlotGrid();
        for (int reel = 0; reel < grid.getReelsCount(); ++reel) {
            mix(rig.spinner.getSimulationGrid().getTopOffsets()[reel]);
            for (int row = 0; row < grid.getRowsCountForReel(reel); ++row) {
                mix(grid.getSlotTile(reel, row)->id);
            }
        }
        for (const WinData& win : rig.spinner.getWinDetector().getWinDataArray()) {
            mix(win.credits);
            mix(win.winlineId);
            mix(win.matchCount);
            mix(win.multiplier);
        }
        // Runs after the grid and the wins have been hashed, so those values belong to the mode
        // the spin was played in, while the mode and spin count below are the ones after the
        // update.
        auto update =
            rig.modes.updateGameMode(rig.spinner.getTriggerDetector().getTriggerTransitions());
        mix(static_cast<int>(rig.modes.getCurrentGameMode()));
        mix(rig.modes.getFreeSpinsLeft());
        // A null pointer means that no transition started on this spin; -1 is hashed in its place
        // so that each spin always adds a value here.
        mix(update.startedTransition ? update.startedTransition->tileId : -1);
    }
    return hash;
}

TEST(SpinnerGolden, TenThousandSpinsOfLevelZeroHashToTheCommittedValue) {
    // Changes only when the game's outcomes change: update deliberately, never to make a
    // failing build pass.
    EXPECT_EQ(hashLevelRun("content/levels/level0", 20261223, 10000), 8784423435545696601ULL);
}

}  // namespace
