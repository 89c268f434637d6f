/*
 * Drives StickyTileProcessor directly, without reels or a spinner. A hand-made win goes to
 * detectNewStickyTiles, which remembers the winning sticky cells; each applyExistingStickies call
 * then stands for one spin, moving the remembered tiles, counting them down and writing them on
 * the grid. The fixture builds a fresh level from the sticky flag under test, so a test must call
 * `use` before anything else. The table test covers the edge arithmetic behind the movement on its
 * own.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/StickyTileProcessor.h"
#include "tests/slot/SlotTestSupport.h"

using slottest::oneModeLevel;
using slottest::TestLevel;

namespace {

// One move along an axis of `count` cells, numbered from 0. `wrapped` tells whether the move ran
// over an edge and was reflected.
struct WrapCase {
    int position, count, step;
    bool wrapped;
    int expected;
};

class WrappedPosition : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrappedPosition, ReflectsOnceAtTheEdges) {
    const WrapCase& c = GetParam();
    auto [wrapped, position] = StickyTileProcessor::getWrappedPosition(c.position, c.count, c.step);
    EXPECT_EQ(wrapped, c.wrapped);
    EXPECT_EQ(position, c.expected);
}

// A target outside the axis is mirrored at the edge cell. With 5 cells, 3 + 2 = 5 lies one past
// cell 4 and comes back to 3; 1 - 2 = -1 comes back to 1. Landing exactly on an edge, as in 3 + 1
// = 4 or 2 - 2 = 0, is not a wrap.
INSTANTIATE_TEST_SUITE_P(Table, WrappedPosition,
                         ::testing::Values(WrapCase{2, 5, 0, false, 2}, WrapCase{3, 5, 1, false, 4},
                                           WrapCase{4, 5, 1, true, 3}, WrapCase{3, 5, 2, true, 3},
                                           WrapCase{0, 3, -1, true, 1},
                                           WrapCase{1, 3, -1, false, 0},
                                           WrapCase{2, 3, -2, false, 0},
                                           WrapCase{1, 5, -2, true, 1}));

// A 5x3 level whose tile "S" is sticky with the given flag object; "A" pays on the middle row.
TestLevel stickyLevel(const std::string& stickyFlag) {
    // The flag text is pasted into the JSON as it is, so it must be a complete object with its own
    // braces.
    return TestLevel(oneModeLevel(
        "[3, 3, 3, 3, 3]",
        R"([{"Name": "A", "ItemKey": 1, "Probability": {"Default": 1}, "Algorithm": "LeftToRight",
             "PayTable": [{"Count": 3, "Reward": 5}]},
            {"Name": "S", "ItemKey": 2, "Probability": {"Default": 1}, "Algorithm": "LeftToRight",
             "PayTable": [{"Count": 3, "Reward": 5}],
             "ExtraFlags": {"Default": {"Wild": true, "Sticky": )" +
            stickyFlag + R"(}}}])",
        "[]", "[[1, 1, 1, 1, 1]]"));
}

// `level` is null until `use` has run, and `rows` and the grid helpers read through it. The
// processor is given pointers into the level, so it is declared after it and destroyed before it.
class StickyTiles : public ::testing::Test {
protected:
    void use(const std::string& flag) {
        level = std::make_unique<TestLevel>(stickyLevel(flag));
        ASSERT_TRUE(level->loaded) << level->errors;
        // Besides taking the new level's rows and tiles, the reset places the cells of a "Start"
        // flag, so a test with such a flag begins with stickies already listed.
        processor.reset(rows(), &level->data().tiles.at(GameMode::Default));
    }
    const RowCounts* rows() const {
        return level->data().rowCountsPerReel.at(GameMode::Default).get();
    }
    SlotGrid filledGrid() const {
        SlotGrid grid;
        grid.configure(rows());
        for (int reel = 0; reel < 5; ++reel) {
            for (int row = 0; row < 3; ++row) {
                grid.setSlotTile(level->tile("A"), reel, row);
            }
        }
        return grid;
    }
    // A win whose only cell is (reel, row), holding the sticky tile.
    void winWithStickyAt(int reel, int row) {
        // The rest of the grid is A, which is not sticky, so a later S on any cell can only have
        // come from the processor.
        SlotGrid grid = filledGrid();
        grid.setSlotTile(level->tile("S"), reel, row);
        WinData win;
        win.tile = level->tile("S");
        win.positions = {{reel, row}};
        processor.detectNewStickyTiles(grid, {win});
    }
    std::vector<TilePosition> positions() const {
        std::vector<TilePosition> result;
        for (const auto& sticky : processor.getStickyDataArray()) {
            result.push_back(sticky->position);
        }
        return result;
    }

    std::unique_ptr<TestLevel> level;
    StickyTileProcessor processor;
};

TEST_F(StickyTiles, DurationOneIsAppliedUnmovedOnceThenGone) {
    use(R"({"Duration": 1, "Direction": {"Reel": 1, "Row": 0}})");
    winWithStickyAt(2, 1);
    SlotGrid grid = filledGrid();
    // The first apply neither moves the tile nor drops it, although the flag asks for a step of
    // one reel.
    processor.applyExistingStickies(grid);
    EXPECT_EQ(grid.getSlotTile(2, 1), level->tile("S"));
    // The entry has no spins left now but is still listed; the next apply removes it and leaves
    // the cell as A.
    EXPECT_EQ(positions(), (std::vector<TilePosition>{{2, 1}}));
    grid = filledGrid();
    processor.applyExistingStickies(grid);
    EXPECT_TRUE(processor.getStickyDataArray().empty());
    EXPECT_EQ(grid.getSlotTile(2, 1), level->tile("A"));
}

TEST_F(StickyTiles, DurationZeroIsRemovedBeforeItIsEverApplied) {
    use(R"({"Duration": 0})");
    winWithStickyAt(0, 0);
    // Proves that the win did add an entry, as otherwise the empty list below would show nothing.
    ASSERT_EQ(processor.getStickyDataArray().size(), 1u);
    SlotGrid grid = filledGrid();
    processor.applyExistingStickies(grid);
    EXPECT_TRUE(processor.getStickyDataArray().empty());
    EXPECT_EQ(grid.getSlotTile(0, 0), level->tile("A"));
}

TEST_F(StickyTiles, FixedReelStepBouncesOffTheLastReel) {
    use(R"({"Duration": 4, "Direction": {"Reel": 1, "Row": 0}})");
    winWithStickyAt(3, 1);
    std::vector<int> reels;
    std::vector<bool> wrapped;
    // Starting on reel 3, the first apply stays, the second moves to 4, the third aims at 5 and is
    // reflected to 3, and the fourth goes to 4 again. The step is therefore not turned round for
    // good after a bounce; if it were, the last reel would be 2.
    for (int spin = 0; spin < 4; ++spin) {
        SlotGrid grid = filledGrid();
        processor.applyExistingStickies(grid);
        const auto& sticky = *processor.getStickyDataArray().at(0);
        reels.push_back(sticky.position.reel);
        wrapped.push_back(sticky.reelDisplacement.wrapped);
        EXPECT_EQ(grid.getSlotTile(sticky.position.reel, 1), level->tile("S"));
    }
    EXPECT_EQ(reels, (std::vector<int>{3, 4, 3, 4}));
    EXPECT_EQ(wrapped, (std::vector<bool>{false, false, true, false}));
}

TEST_F(StickyTiles, RowStepUpFromTheTopRowBouncesToRowOne) {
    use(R"({"Duration": 2, "Direction": {"Reel": 0, "Row": -1}})");
    winWithStickyAt(1, 0);
    SlotGrid grid = filledGrid();
    processor.applyExistingStickies(grid);  // first spin: not moved
    processor.applyExistingStickies(grid);
    const auto& sticky = *processor.getStickyDataArray().at(0);
    EXPECT_EQ(sticky.position, (TilePosition{1, 1}));
    EXPECT_TRUE(sticky.rowDisplacement.wrapped);
    // The step keeps the configured direction even though the tile ended up one row lower, so the
    // real movement has to be read from `wrapped` as well.
    EXPECT_EQ(sticky.rowDisplacement.step, -1);
    EXPECT_EQ(sticky.remainingSpins, 0);
}

TEST_F(StickyTiles, RandomDirectionMovesOneCellAlongOneAxis) {
    use(R"({"Duration": 50, "Direction": {"Random": true}})");
    winWithStickyAt(2, 1);
    RandomNumberGenerator::seed(4);
    SlotGrid grid = filledGrid();
    // Uses up the first apply, which never moves the tile, so that each pass of the loop must show
    // a move. The duration of 50 covers all 41 calls.
    processor.applyExistingStickies(grid);
    std::set<std::pair<int, int>> moves;
    for (int spin = 0; spin < 40; ++spin) {
        // A copy, because the next apply changes the entry's position.
        const TilePosition before = processor.getStickyDataArray().at(0)->position;
        processor.applyExistingStickies(grid);
        const auto& sticky = *processor.getStickyDataArray().at(0);
        const int reelMove = std::abs(sticky.position.reel - before.reel);
        const int rowMove = std::abs(sticky.position.row - before.row);
        // Holds at the edges too: a step up from row 0 is reflected to row 1, which is still one
        // cell away.
        EXPECT_EQ(reelMove + rowMove, 1);
        EXPECT_TRUE(sticky.reelDisplacement.step == 0 || sticky.rowDisplacement.step == 0);
        // Collects the chosen steps, not the cells moved, so a step that bounced still counts
        // under the direction that was drawn.
        moves.insert({sticky.reelDisplacement.step, sticky.rowDisplacement.step});
    }
    EXPECT_EQ(moves.size(), 4u);  // left, right, up and down all happen
}

TEST_F(StickyTiles, TwoStickiesOnOneCellTheLaterOneIsWritten) {
    use(R"({"Duration": 3, "Direction": {"Reel": 1, "Row": 0}})");
    winWithStickyAt(0, 1);
    winWithStickyAt(2, 1);
    // Move both by hand onto one cell; the list order decides.
    processor.getStickyDataArray()[0]->slotTile = level->tile("A");
    processor.getStickyDataArray()[0]->position = {4, 0};
    processor.getStickyDataArray()[1]->position = {4, 0};
    SlotGrid grid = filledGrid();
    // Only writes the listed tiles to the grid; applyExistingStickies would also have moved them
    // off the shared cell.
    processor.replaceGridTilesWithStickies(grid);
    EXPECT_EQ(grid.getSlotTile(4, 0), level->tile("S"));
}

TEST_F(StickyTiles, WinningAgainAtItsOwnCellAddsNoSecondSticky) {
    use(R"({"Duration": 5})");
    winWithStickyAt(1, 1);
    winWithStickyAt(1, 1);
    // The cell decides what counts as a duplicate: the same S winning one row lower does add a
    // second entry.
    EXPECT_EQ(processor.getStickyDataArray().size(), 1u);
    winWithStickyAt(1, 2);
    EXPECT_EQ(processor.getStickyDataArray().size(), 2u);
}

TEST_F(StickyTiles, OnlyWinningStickyCellsBecomeSticky) {
    use(R"({"Duration": 5})");
    SlotGrid grid = filledGrid();
    grid.setSlotTile(level->tile("S"), 0, 0);  // not part of the win
    grid.setSlotTile(level->tile("S"), 1, 1);
    // The win belongs to A, yet the sticky comes from S standing on one of its cells. What matters
    // is the tile in the grid at each winning position, not `win.tile`; the two other cells hold A
    // and add nothing.
    WinData win;
    win.tile = level->tile("A");
    win.positions = {{0, 1}, {1, 1}, {2, 1}};
    processor.detectNewStickyTiles(grid, {win});
    EXPECT_EQ(positions(), (std::vector<TilePosition>{{1, 1}}));
}

TEST_F(StickyTiles, StartParameterPlacesGivenAndDistinctRandomCells) {
    use(R"({"Start": {"RandomCount": 3, "Positions": [{"Reel": 0, "Row": 0}, {"Reel": 4, "Row": 2}]}})");
    // Several seeds, because a single one might avoid a clash by luck. Each reset has to replace
    // the earlier cells: the count stays at 2 given + 3 random = 5 and does not grow from round to
    // round.
    for (std::uint32_t seed = 0; seed < 30; ++seed) {
        RandomNumberGenerator::seed(seed);
        processor.reset(rows(), &level->data().tiles.at(GameMode::Default));
        auto placed = positions();
        ASSERT_EQ(placed.size(), 5u);
        // The given positions come first and in the order of the flag; only the rest are random.
        EXPECT_EQ(placed[0], (TilePosition{0, 0}));
        EXPECT_EQ(placed[1], (TilePosition{4, 2}));
        std::set<std::pair<int, int>> distinct;
        for (const auto& p : placed) {
            distinct.insert({p.reel, p.row});
        }
        // Fails if a random cell repeats another random cell or one of the given ones.
        EXPECT_EQ(distinct.size(), 5u);
    }
}

TEST_F(StickyTiles, ResetClearsStickiesAndPlacesTheModesStartTiles) {
    use(R"({"Duration": 5})");
    winWithStickyAt(1, 1);
    processor.reset(rows(), &level->data().tiles.at(GameMode::Default));
    // This flag has no "Start", so nothing is placed again after the clearing.
    EXPECT_TRUE(processor.getStickyDataArray().empty());
}

}  // namespace
