#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "game/slot/WinDetector.h"
#include "game/slot/WinRules.h"
#include "tests/slot/PlainEvaluation.h"
#include "tests/slot/SlotTestSupport.h"

using slottest::expectSameWins;
using slottest::RecordingOutcomeStorage;
using slottest::referenceWins;
using slottest::TestLevel;

namespace {

// Random grids of the given tiles, each evaluated by the detector and the plain way.
void expectDetectorMatchesPlainEvaluation(const std::vector<std::string>& names, unsigned seed) {
    TestLevel level = TestLevel::fromFixture("rules.json");
    ASSERT_TRUE(level.loaded) << level.errors;
    const Winlines& winlines = *level.data().winlines.at(GameMode::Default);
    RecordingOutcomeStorage outcome;
    WinDetector detector(outcome);
    detector.setWinlines(&winlines);
    // The spinner also hands the detector the mode's tiles, which takes other paths.
    WinDetector withModeTiles(outcome);
    withModeTiles.setWinlines(&winlines);
    withModeTiles.setModeTiles(&level.data().tiles.at(GameMode::Default),
                               &level.data().compiledModes.at(GameMode::Default));
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, names.size() - 1);
    int gridsWithWins = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<std::vector<std::string>> rows(3, std::vector<std::string>(5));
        for (auto& row : rows) {
            for (auto& name : row) {
                name = names[pick(random)];
            }
        }
        SlotGrid grid = level.grid(rows);
        const std::vector<WinData> expected = referenceWins(grid, winlines);
        for (WinDetector* tried : {&detector, &withModeTiles}) {
            tried->detectWins(grid, {});
            expectSameWins(tried->getWinDataArray(), expected, "round " + std::to_string(round));
        }
        gridsWithWins += !expected.empty();
    }
    EXPECT_GT(gridsWithWins, 1000);
}

TEST(WinDetectorDifferential, FastPathsMatchThePlainEvaluationOnRandomGrids) {
    expectDetectorMatchesPlainEvaluation(
        {"A", "A", "B", "R2L", "NC", "ALL", "WILD", "SOLO", "SC", "PRE", "X", "GEM"}, 2026);
}

// Only left-anchored line rules: the detector then walks the lines by their first cell.
TEST(WinDetectorDifferential, LeftAnchoredRulesOnlyMatchThePlainEvaluation) {
    expectDetectorMatchesPlainEvaluation(
        {"A", "A", "B", "WILD", "WILD", "SOLO", "SC", "PRE", "X", "GEM"}, 31);
}

}  // namespace

namespace {

// Tiles of two loaded copies of one level share their indices: a grid mixing them (only ever
// built by hand) must still get the plain evaluation's wins, not a mix-up by index.
TEST(WinDetectorDifferential, GridsMixingTilesThatShareIndicesMatchThePlainEvaluation) {
    TestLevel first = TestLevel::fromFixture("rules.json");
    TestLevel second = TestLevel::fromFixture("rules.json");
    ASSERT_TRUE(first.loaded && second.loaded) << first.errors << second.errors;
    const std::vector<std::string> names = {"A", "B", "WILD", "SOLO", "SC", "GEM", "X"};
    const Winlines& winlines = *first.data().winlines.at(GameMode::Default);
    RecordingOutcomeStorage outcome;
    WinDetector detector(outcome);
    detector.setWinlines(&winlines);
    std::mt19937 random(77);
    std::uniform_int_distribution<std::size_t> pick(0, names.size() - 1);
    int gridsWithWins = 0;
    for (int round = 0; round < 2000; ++round) {
        SlotGrid grid = first.grid({});
        for (int reel = 0; reel < grid.getReelsCount(); ++reel) {
            for (int row = 0; row < grid.getRowsCountForReel(reel); ++row) {
                const TestLevel& owner = random() % 2 == 0 ? first : second;
                grid.setSlotTile(owner.tile(names[pick(random)]), reel, row);
            }
        }
        const std::vector<WinData> expected = referenceWins(grid, winlines);
        detector.detectWins(grid, {});
        expectSameWins(detector.getWinDataArray(), expected, "round " + std::to_string(round));
        gridsWithWins += !detector.getWinDataArray().empty();
    }
    EXPECT_GT(gridsWithWins, 100);
}

}  // namespace
