/*
 * Checks win evaluation on grids written out by hand, from the matching algorithms up to the full
 * WinDetector. The detector finds the matches on each winline, keeps the best win of a line, adds
 * scatter and precise wins, applies multipliers, and fills cells for expanding tiles, after which
 * the grid is evaluated again. Finished wins go to the outcome storage and can also be read from
 * the detector. Expected credits come from the pay tables of the rules.json level, so a change
 * there changes the numbers here.
 */
#include <gtest/gtest.h>

#include "game/slot/UniqueTileExtractor.h"
#include "game/slot/WinDetector.h"
#include "game/slot/WinlineAlgorithms.h"
#include "tests/slot/SlotTestSupport.h"

using slottest::RecordingOutcomeStorage;
using slottest::TestLevel;

namespace {

// The wins point at tiles owned by `level`, so it has to live as long as they are used.
class WinEvaluation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(level.loaded) << level.errors; }

    // Evaluates `rows` as a grid and returns the surviving wins.
    std::vector<WinData> evaluate(const std::vector<std::vector<std::string>>& rows,
                                  const std::vector<MultiplierTile>& multipliers = {}) {
        // Kept in a member rather than a local, because expanding tiles are written into this very
        // grid and tests look at it after the call.
        grid = level.grid(rows);
        detector.setWinlines(level.data().winlines.at(GameMode::Default).get());
        detector.detectWins(grid, multipliers);
        return detector.getWinDataArray();
    }

    TestLevel level = TestLevel::fromFixture("rules.json");
    RecordingOutcomeStorage outcome;
    WinDetector detector{outcome};
    SlotGrid grid;
};

const std::vector<std::string> kFiller = {"X", "X", "X", "X", "X"};

// The count and the reels are checked separately, as they can differ: a line of nothing but wilds
// counts 0 for A and still lists its cells.
struct LineCase {
    const char* algorithmName;
    std::vector<std::string> line;  // top row, reels 0..4
    const char* tile;
    int expectedCount;
    std::vector<int> expectedReels;
};

class WinlineAlgorithmCase : public WinEvaluation,
                             public ::testing::WithParamInterface<LineCase> {};

TEST_P(WinlineAlgorithmCase, CountsMatchesAlongTheLine) {
    const LineCase& c = GetParam();
    const SlotGrid g = level.grid({c.line, kFiller, kFiller});
    // The dereference relies on the name being one the parser knows.
    std::unique_ptr<IWinlineAlgorithm> algorithm = LevelParser::getWinlineAlgorithmByType(
        *LevelParser().stringToAlgorithmType(c.algorithmName));
    // A winline holds one row index per reel, so five zeros are the top row.
    const Winline topRow = {0, 0, 0, 0, 0};
    EXPECT_EQ(algorithm->getMatchCount(level.tile(c.tile), g, topRow), c.expectedCount);
    std::vector<int> reels;
    // The positions are kept in the algorithm object by the getMatchCount call above, so they must
    // be read after it and from the same object.
    for (const TilePosition& p : algorithm->getTilePositions()) {
        reels.push_back(p.reel);
    }
    EXPECT_EQ(reels, c.expectedReels);
}

// On A, A, WILD, B, A, counting from the left stops at B with 3, skipping gaps gives 4, and
// counting from the right stops at B with 1. Three wilds count 0 for A but 3 for WILD itself. SOLO
// accepts no wild, so it stops at 1 and never reaches the SOLO on reel 2. AllDirections finds
// nothing along a line, even a full one.
INSTANTIATE_TEST_SUITE_P(
    Lines, WinlineAlgorithmCase,
    ::testing::Values(
        LineCase{"LeftToRight", {"A", "A", "WILD", "B", "A"}, "A", 3, {0, 1, 2}},
        LineCase{"NonConsecutiveWinLine", {"A", "A", "WILD", "B", "A"}, "A", 4, {0, 1, 2, 4}},
        LineCase{"RightToLeft", {"A", "A", "WILD", "B", "A"}, "A", 1, {4}},
        LineCase{"LeftToRight", {"WILD", "WILD", "WILD", "X", "X"}, "A", 0, {0, 1, 2}},
        LineCase{"RightToLeft", {"X", "X", "WILD", "WILD", "WILD"}, "A", 0, {4, 3, 2}},
        LineCase{"NonConsecutiveWinLine", {"WILD", "X", "WILD", "X", "WILD"}, "A", 0, {0, 2, 4}},
        LineCase{"LeftToRight", {"WILD", "WILD", "WILD", "X", "X"}, "WILD", 3, {0, 1, 2}},
        LineCase{"LeftToRight", {"SOLO", "WILD", "SOLO", "X", "X"}, "SOLO", 1, {0}},
        LineCase{"LeftToRight", {"B", "A", "A", "A", "A"}, "A", 0, {}},
        LineCase{"AllDirections", {"A", "A", "A", "A", "A"}, "A", 0, {}}));

TEST_F(WinEvaluation, ScatterCountsTheTileAnywhereWithoutWilds) {
    ScatterAlgorithm scatter;
    const SlotGrid g = level.grid(
        {{"SC", "X", "X", "WILD", "X"}, {"X", "X", "SC", "X", "X"}, {"X", "SC", "X", "X", "SC"}});
    // The WILD in the top row would make it five if wilds stood in for scatter tiles.
    EXPECT_EQ(scatter.getMatchCount(level.tile("SC"), g), 4);
    const std::vector<TilePosition> expected = {{0, 0}, {1, 2}, {2, 1}, {4, 2}};
    EXPECT_EQ(scatter.getTilePositions(), expected);  // reel by reel, top to bottom
}

TEST_F(WinEvaluation, LineWinCarriesEveryMatchingCellAndTheFirstReachedRow) {
    auto wins = evaluate({{"A", "A", "A", "A", "X"}, kFiller, kFiller});
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(wins[0].tile, level.tile("A"));
    EXPECT_EQ(wins[0].winlineId, 0);
    EXPECT_EQ(wins[0].matchCount, 4);
    // Four matches pay the entry for four, 20, and not the 5 that three A pay in the tests below.
    EXPECT_EQ(wins[0].credits, 20);
    EXPECT_EQ(wins[0].multiplier, 1);
    EXPECT_EQ(wins[0].positions.size(), 4u);
    EXPECT_EQ(outcome.calls, std::vector<std::string>{"addWin"});
}

TEST_F(WinEvaluation, OnlyTheBestWinOfAWinlineSurvives) {
    // WILD pays 40 for three; B pays 30 for its five matches (three wilds + two B).
    auto wins = evaluate({{"WILD", "WILD", "WILD", "B", "B"}, kFiller, kFiller});
    // Both wins lie on the same line, and credits decide between them, not length: 40 for three
    // wilds beats 30 for five B.
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(wins[0].tile, level.tile("WILD"));
    EXPECT_EQ(wins[0].credits, 40);
}

TEST_F(WinEvaluation, WinsEndSortedByCreditsWithLineOrderOnTies) {
    // One win per line, lines by descending id, then scatter and precise; the expansion
    // check then orders them by credits (stable), which is the order the game presents.
    auto wins = evaluate(
        {{"A", "A", "A", "SC", "X"}, {"B", "B", "PRE", "SC", "X"}, {"A", "A", "A", "SC", "X"}});
    ASSERT_EQ(wins.size(), 4u);
    EXPECT_EQ(wins[0].tile, level.tile("PRE"));
    EXPECT_EQ(wins[0].credits, 15);
    EXPECT_EQ(wins[0].winlineId, -1);
    EXPECT_EQ(wins[1].tile, level.tile("SC"));
    EXPECT_EQ(wins[1].credits, 10);
    EXPECT_EQ(wins[1].matchCount, 3);
    EXPECT_EQ(wins[2].winlineId, 2);
    EXPECT_EQ(wins[3].winlineId, 0);
}

TEST_F(WinEvaluation, PreciseEvaluatesOnlyItsFirstRow) {
    auto wins = evaluate({{"PRE", "X", "X", "X", "X"}, kFiller, kFiller});
    // A single PRE does not meet the first row of its rule, and later rows are not tried in its
    // place.
    EXPECT_TRUE(wins.empty());
    EXPECT_EQ(level.tile("PRE")->maxReward, 99);  // later rows still count for the top pay
}

TEST_F(WinEvaluation, MultipliersOnALineAddUp) {
    const std::vector<MultiplierTile> multipliers = {{level.tile("M2"), {1, 1}, 2},
                                                     {level.tile("M3"), {2, 1}, 3}};
    auto wins = evaluate({kFiller, {"A", "M2", "M3", "A", "X"}, kFiller}, multipliers);
    ASSERT_EQ(wins.size(), 1u);
    // M2 and M3 stand in for A, so the line has four matches and a base pay of 20.
    EXPECT_EQ(wins[0].matchCount, 4);
    // The values are added, 2 + 3 = 5, not multiplied to 6.
    EXPECT_EQ(wins[0].multiplier, 5);
    EXPECT_EQ(wins[0].credits, 20 * 5);
}

TEST_F(WinEvaluation, MultiplierNotInvolvedInTheWinCountsAnywhereOnThePath) {
    // Reel 4 lies beyond the three matching A, with a B in between. The multiplier still applies
    // since the winline passes through its cell: 5 credits times 5.
    const std::vector<MultiplierTile> multipliers = {{level.tile("M5LOOSE"), {4, 1}, 5}};
    auto wins = evaluate({kFiller, {"A", "A", "A", "B", "M5LOOSE"}, kFiller}, multipliers);
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(wins[0].credits, 5 * 5);
}

TEST_F(WinEvaluation, CoveredMultiplierAndScatterWinsAreNotMultiplied) {
    // The multiplier listed at (1,1) was covered (by a sticky tile, say): the cell holds A.
    const std::vector<MultiplierTile> multipliers = {{level.tile("M2"), {1, 1}, 2},
                                                     {level.tile("M3"), {0, 0}, 3}};
    auto wins =
        evaluate({{"M3", "SC", "SC", "SC", "X"}, {"A", "A", "A", "X", "X"}, kFiller}, multipliers);
    ASSERT_EQ(wins.size(), 2u);
    EXPECT_EQ(wins[0].winlineId, -1);
    EXPECT_EQ(wins[0].credits, 10);
    EXPECT_EQ(wins[1].winlineId, 1);
    EXPECT_EQ(wins[1].multiplier, 1);
    EXPECT_EQ(wins[1].credits, 5);
}

TEST_F(WinEvaluation, ExpandingWildFillsItsReelAndTheGridIsEvaluatedAgain) {
    auto wins = evaluate(
        {{"A", "A", "X", "X", "X"}, {"A", "A", "XWILD", "X", "X"}, {"A", "A", "X", "X", "X"}});
    ASSERT_EQ(detector.getExpandedTiles().size(), 1u);
    const ExpandedTile& expanded = detector.getExpandedTiles()[0];
    EXPECT_EQ(expanded.reel, 2);
    EXPECT_EQ(expanded.row, 1);
    // No cell of the reel was held back, so the reel expands as a whole.
    EXPECT_FALSE(expanded.perCellExpansion);
    // Lists the rows that were filled; row 1, where the tile landed, is not among them.
    EXPECT_EQ(expanded.rows, (std::vector<int>{0, 2}));
    for (int row = 0; row < 3; ++row) {
        // Shows that the detector changed the caller's grid and not a copy.
        EXPECT_EQ(grid.getSlotTile(2, row), level.tile("XWILD"));
    }
    std::vector<int> lines;
    for (const WinData& win : wins) {
        lines.push_back(win.winlineId);
    }
    EXPECT_EQ(lines, (std::vector<int>{3, 2, 1, 0}));  // the filled cells now win everywhere
}

TEST_F(WinEvaluation, ExpansionLeavesNotSubstituteWildCellsAndExpandsPerCell) {
    evaluate({{"A", "A", "SOLO", "X", "X"}, {"A", "A", "XWILD", "X", "X"}, kFiller});
    ASSERT_EQ(detector.getExpandedTiles().size(), 1u);
    EXPECT_TRUE(detector.getExpandedTiles()[0].perCellExpansion);
    // SOLO accepts no wild and keeps row 0, so row 2 is the only cell filled. Since the reel is
    // not filled completely, the expansion is marked per cell.
    EXPECT_EQ(detector.getExpandedTiles()[0].rows, std::vector<int>{2});
    EXPECT_EQ(grid.getSlotTile(2, 0), level.tile("SOLO"));
}

TEST_F(WinEvaluation, ExpandingSingleTileExpandsPerCell) {
    evaluate({kFiller, {"XA", "XA", "XA", "X", "X"}, kFiller});
    // A win with three expanding tiles gives an entry for each of them, not one for the win.
    ASSERT_EQ(detector.getExpandedTiles().size(), 3u);  // one per reel, the higher win first
    for (const ExpandedTile& e : detector.getExpandedTiles()) {
        EXPECT_TRUE(e.perCellExpansion);
    }
}

TEST_F(WinEvaluation, GridWithoutWinsReportsNothing) {
    auto wins = evaluate({kFiller, {"A", "A", "B", "B", "A"}, kFiller});
    EXPECT_TRUE(wins.empty());
    // Two A from the left pay nothing, and addWin is then not called at all, not even with an
    // empty list.
    EXPECT_TRUE(outcome.calls.empty());
    EXPECT_TRUE(detector.getLineBasedWins().empty());
}

TEST_F(WinEvaluation, RubiesAreReportedReelByReelAndNeverEvaluated) {
    const SlotGrid g =
        level.grid({{"GEM", "X", "X", "X", "GEM"}, kFiller, {"X", "GEM", "X", "X", "X"}});
    RubyDetector rubies(outcome);
    rubies.detectRubies(g);
    const std::vector<TilePosition> expected = {{0, 0}, {1, 2}, {4, 0}};
    EXPECT_EQ(outcome.rubies, expected);
    auto unique = UniqueTileExtractor::extractUniqueTiles(g);
    // X fills most of the grid but is listed once, and GEM is left out although it is there.
    // Rubies therefore never reach the win rules, which work from the tiles in this list.
    EXPECT_EQ(unique, std::vector<const SlotTile*>{level.tile("X")});
}

TEST_F(WinEvaluation, LineBasedWinsListTheWinningWinlines) {
    evaluate({{"A", "A", "A", "X", "X"}, kFiller, {"B", "B", "B", "X", "X"}});
    // Each entry is the winline itself, one row per reel: the bottom row won by B and the top row
    // won by A. The middle row has no win and does not appear.
    const std::vector<std::vector<int>> expected = {{2, 2, 2, 2, 2}, {0, 0, 0, 0, 0}};
    EXPECT_EQ(detector.getLineBasedWins(), expected);
}

}  // namespace
