/*
 * Generates slot machines and grids from fixed seeds, sends them through the win and trigger
 * detectors by different internal paths and requires equal results. A level is loaded from JSON, a
 * DetectorPair is pointed into its data, and grids drawn from its tiles go through both detectors,
 * with the plain evaluation as a third result where nothing expands. One generator feeds all draws
 * of a test, so an extra draw shifts every level and grid after it. Counters checked at the end of
 * the tests make sure the interesting cases really occurred.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/slot/TriggerDetector.h"
#include "game/slot/WinDetector.h"
#include "game/slot/WinRules.h"
#include "tests/slot/PlainEvaluation.h"
#include "tests/slot/SlotTestSupport.h"

using slottest::expectSameWins;
using slottest::RecordingOutcomeStorage;
using slottest::referenceWins;
using slottest::TestLevel;

namespace {

// A random machine: 5 reels of 3 or 4 rows, random winlines, and tiles with every algorithm,
// wilds (some expanding, some with multipliers), tiles wilds may not stand in for, rubies and
// precise cells, with random pay tables.
std::string randomLevel(std::mt19937& random, bool withExpanding) {
    // Plain modulo on the raw engine output, rather than a standard distribution, keeps a seed's
    // sequence the same on every standard library. The result is 0 to n - 1, and n must be
    // positive.
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<int> rows(5);
    for (int& r : rows) {
        r = 3 + below(2);
    }
    std::ostringstream json;
    json << R"({"GameModes": [{"Name": "Default"}], "MinEngineVersion": "1",
               "RowCountsPerReel": {"Default": [)";
    for (int reel = 0; reel < 5; ++reel) {
        json << (reel ? "," : "") << rows[reel];
    }
    json << R"(]}, "Winlines": {"Default": [)";
    // 4 to 23 winlines, each with one row index per reel. Drawing from rows[reel] keeps the index
    // inside its own reel, so a reel of 3 rows gets only 0 to 2.
    const int lines = 4 + below(20);
    for (int line = 0; line < lines; ++line) {
        json << (line ? "," : "") << "[";
        for (int reel = 0; reel < 5; ++reel) {
            json << (reel ? "," : "") << below(rows[reel]);
        }
        json << "]";
    }
    json << R"(]}, "Tiles": [)";
    static const char* kAlgorithms[] = {
        "LeftToRight",           "LeftToRight",   "LeftToRight", "RightToLeft",
        "NonConsecutiveWinLine", "AllDirections", "Scatter",     "Precise"};
    const int tiles = 5 + below(9);
    for (int t = 0; t < tiles; ++t) {
        const std::string algorithm = kAlgorithms[below(8)];
        json << (t ? "," : "") << R"({"Name": "T)" << t << R"(", "ItemKey": )" << t + 1
             << R"(, "Probability": {"Default": )" << 1 + below(20) << "}";
        json << R"(, "Algorithm": ")" << algorithm << R"(")";
        if (below(6) != 0) {  // else a tile that does not pay
            json << R"(, "PayTable": [)";
            if (algorithm == "Precise") {
                // Every reel has at least 3 rows, so a row of 0 to 2 exists whatever row counts
                // were drawn.
                json << R"({"Reel": )" << below(5) << R"(, "Row": )" << below(3)
                     << R"(, "Reward": )" << 1 + below(50) << "}";
            } else {
                // Counts rise from a first of 1 to 3 by steps of 1 or 2, so none repeats and there
                // is at least one entry: a first of 2 with steps 2 and 1 gives 2, 4, 5. Rewards
                // are drawn independently, so a longer match may pay less.
                const int first = 1 + below(3);
                for (int count = first; count <= 5; count += 1 + below(2)) {
                    json << (count != first ? "," : "") << R"({"Count": )" << count
                         << R"(, "Reward": )" << 1 + below(60) << "}";
                }
            }
            json << "]";
        }
        std::vector<std::string> flags;
        // Kinds 0 and 1 make a wild, 2 to 4 set one other flag, and 5 to 9 leave the tile plain.
        // Without withExpanding kind 4 is plain too and wilds get no expanding flag, which keeps
        // expansion out of the level altogether.
        const int kind = below(10);
        if (kind == 0 || kind == 1) {
            flags.push_back(R"("Wild": true)");
            if (withExpanding && below(2) == 0) {
                flags.push_back(below(2) == 0 ? R"("Expanding": true)"
                                              : R"("ExpandingSingle": true)");
            }
            if (below(3) == 0) {
                flags.push_back(R"("Multiplier": {"Value": )" + std::to_string(2 + below(3)) +
                                R"(, "Probability": 100})");
            }
        } else if (kind == 2) {
            flags.push_back(R"("NotSubstituteWild": true)");
        } else if (kind == 3) {
            flags.push_back(R"("Ruby": true)");
        } else if (kind == 4 && withExpanding) {
            flags.push_back(R"("Expanding": true)");
        }
        if (!flags.empty()) {
            json << R"(, "ExtraFlags": {"Default": {)";
            for (std::size_t f = 0; f < flags.size(); ++f) {
                json << (f ? "," : "") << flags[f];
            }
            json << "}}";
        }
        json << "}";
    }
    // No triggers are generated here; the trigger test takes its own from the packaged levels.
    json << R"(], "Triggers": []})";
    return json.str();
}

// Draws each cell evenly from the mode's tiles, ignoring their Probability, so rare tiles turn up
// as often as common ones. The cells point into level.tiles, so the level must outlive the grid.
SlotGrid randomGrid(const LevelData& level, std::mt19937& random,
                    GameMode mode = GameMode::Default) {
    const std::vector<SlotTile>& tiles = level.tiles.at(mode);
    SlotGrid grid;
    grid.configure(level.rowCountsPerReel.at(mode).get());
    for (int reel = 0; reel < grid.getReelsCount(); ++reel) {
        for (int row = 0; row < grid.getRowsCountForReel(reel); ++row) {
            grid.setSlotTile(&tiles[random() % tiles.size()], reel, row);
        }
    }
    return grid;
}

// Two detectors per level: one with the mode's compiled table (the spinner's stages, with the
// line walk the table picks) and one without (the general stages).
struct DetectorPair {
    // Both detectors are given raw pointers into the level, which has to outlive the pair. The
    // at() lookups throw if the mode is missing from a map.
    explicit DetectorPair(const LevelData& level, GameMode mode = GameMode::Default) {
        const Winlines* winlines = level.winlines.at(mode).get();
        withTable.setWinlines(winlines);
        withTable.setModeTiles(&level.tiles.at(mode), &level.compiledModes.at(mode));
        general.setWinlines(winlines);
    }
    // Members are built in declaration order, so the storage has to stand above the detectors
    // constructed from it. The tests read results from the detectors themselves, so sharing one
    // storage does not mix them up.
    RecordingOutcomeStorage outcome;
    WinDetector withTable{outcome};
    WinDetector general{outcome};
};

// Without expanding tiles a detector's wins are exactly the plain evaluation's, on both paths.
TEST(RandomLevelDifferential, EveryStagePathMatchesThePlainEvaluation) {
    std::mt19937 random(4242);
    int gridsWithWins = 0;
    int firstCellLevels = 0;
    int reelMaskLevels = 0;
    for (int levelRound = 0; levelRound < 60; ++levelRound) {
        const std::string json = randomLevel(random, false);
        TestLevel level(json);
        ASSERT_TRUE(level.loaded) << level.errors << json;
        const CompiledMode& compiled = level.data().compiledModes.at(GameMode::Default);
        firstCellLevels += compiled.lineWalk == CompiledMode::LineWalk::LeftByFirstCell;
        reelMaskLevels += compiled.lineWalk == CompiledMode::LineWalk::ByReelMasks;
        DetectorPair detectors(level.data());
        const Winlines& winlines = *level.data().winlines.at(GameMode::Default);
        for (int round = 0; round < 300; ++round) {
            SlotGrid grid = randomGrid(level.data(), random);
            const std::vector<WinData> expected = referenceWins(grid, winlines);
            const std::string where =
                "level " + std::to_string(levelRound) + " grid " + std::to_string(round);
            // Both detectors run on the same grid, one after the other. This relies on no tile of
            // these levels expanding, since cells changed by the first run would reach the second.
            for (WinDetector* detector : {&detectors.withTable, &detectors.general}) {
                // The empty list leaves multipliers out even where wilds carry them, to match
                // referenceWins, which has no multiplier step.
                detector->detectWins(grid, {});
                // An ASSERT inside the helper returns only from the helper, so after a size
                // mismatch the remaining rounds still run.
                expectSameWins(detector->getWinDataArray(), expected, where);
            }
            gridsWithWins += !expected.empty();
        }
    }
    // Of 18000 grids, 60 levels times 300, more than 3000 must win; otherwise the equality checks
    // could pass by comparing empty lists.
    EXPECT_GT(gridsWithWins, 3000);
    EXPECT_GT(firstCellLevels, 0);  // the by-first-cell walk was among the paths
    EXPECT_GT(reelMaskLevels, 10);  // and the walk by reel masks
}

// With expanding tiles and multipliers the two paths must still agree on everything a spin
// reports: the wins after expansion and multipliers, the expansions, the grid.
TEST(RandomLevelDifferential, TablePathMatchesTheGeneralPathWithExpansionAndMultipliers) {
    std::mt19937 random(99);
    int expansions = 0;
    for (int levelRound = 0; levelRound < 60; ++levelRound) {
        const std::string json = randomLevel(random, true);
        TestLevel level(json);
        ASSERT_TRUE(level.loaded) << level.errors << json;
        DetectorPair detectors(level.data());
        for (int round = 0; round < 300; ++round) {
            SlotGrid first = randomGrid(level.data(), random);
            // Copied before detection, so each path expands its own grid from the same start.
            SlotGrid second = first;
            std::vector<MultiplierTile> multipliers;
            for (int reel = 0; reel < first.getReelsCount(); ++reel) {
                for (int row = 0; row < first.getRowsCountForReel(reel); ++row) {
                    const SlotTile* tile = first.getSlotTile(reel, row);
                    // Every cell holding a multiplier tile contributes its value, with no roll
                    // against Probability, and both detectors get the same list.
                    if (tile->extraFlags.multiplier) {
                        multipliers.push_back(
                            {tile, {reel, row}, tile->extraFlags.multiplier->value});
                    }
                }
            }
            const std::string where =
                "level " + std::to_string(levelRound) + " grid " + std::to_string(round);
            detectors.withTable.detectWins(first, multipliers);
            detectors.general.detectWins(second, multipliers);
            expectSameWins(detectors.withTable.getWinDataArray(),
                           detectors.general.getWinDataArray(), where);
            const auto& expandedA = detectors.withTable.getExpandedTiles();
            const auto& expandedB = detectors.general.getExpandedTiles();
            // Here ASSERT ends the test on a size mismatch, so the loop below cannot index past
            // the shorter list.
            ASSERT_EQ(expandedA.size(), expandedB.size()) << where;
            for (std::size_t i = 0; i < expandedA.size(); ++i) {
                EXPECT_EQ(expandedA[i].reel, expandedB[i].reel) << where;
                EXPECT_EQ(expandedA[i].rows, expandedB[i].rows) << where;
            }
            EXPECT_EQ(first.flatCells(), second.flatCells()) << where;
            EXPECT_EQ(detectors.withTable.getUniqueTiles(), detectors.general.getUniqueTiles())
                << where;
            expansions += !expandedA.empty();
        }
    }
    EXPECT_GT(expansions, 100);
}

// Every mode of the packaged machines: both paths agree with each other on whole
// evaluations, and with the plain evaluation wherever nothing expanded.
TEST(RandomLevelDifferential, PackagedMachinesMatchOnEveryPath) {
    std::mt19937 random(7);
    for (const char* dir : {"level0", "level1", "level2", "level3"}) {
        TestLevel level(slottest::readFile(std::string(SLOTS_SOURCE_DIR) + "/content/levels/" +
                                           dir + "/LevelConfig.json"));
        ASSERT_TRUE(level.loaded) << level.errors;
        for (const auto& [mode, tiles] : level.data().tiles) {
            DetectorPair detectors(level.data(), mode);
            const Winlines& winlines = *level.data().winlines.at(mode);
            int compared = 0;
            for (int round = 0; round < 2000; ++round) {
                SlotGrid first = randomGrid(level.data(), random, mode);
                SlotGrid second = first;
                // Taken before detectWins, which may expand tiles in the grid and so change what
                // the plain evaluation would see.
                const std::vector<WinData> expected = referenceWins(first, winlines);
                const std::string where = std::string(dir) + " mode " +
                                          std::to_string(static_cast<int>(mode)) + " grid " +
                                          std::to_string(round);
                detectors.withTable.detectWins(first, {});
                detectors.general.detectWins(second, {});
                expectSameWins(detectors.withTable.getWinDataArray(),
                               detectors.general.getWinDataArray(), where);
                EXPECT_EQ(first.flatCells(), second.flatCells()) << where;
                // The plain evaluation has no expansion step, so it is a reference only for grids
                // where nothing expanded. The table path needs no second check, since its wins
                // were just compared with the general ones.
                if (detectors.general.getExpandedTiles().empty()) {
                    expectSameWins(detectors.general.getWinDataArray(), expected, where);
                    ++compared;
                }
            }
            // Checked for each mode: more than 500 of its 2000 grids must have reached the plain
            // comparison.
            EXPECT_GT(compared, 500) << dir;
        }
    }
}

// Triggers found through the compiled table's masks are the ones the unique-tile list finds.
TEST(RandomLevelDifferential, TriggersByMaskMatchTriggersByTileList) {
    std::mt19937 random(5);
    int fired = 0;
    for (const char* dir : {"level0", "level1", "level2", "level3"}) {
        TestLevel level(slottest::readFile(std::string(SLOTS_SOURCE_DIR) + "/content/levels/" +
                                           dir + "/LevelConfig.json"));
        ASSERT_TRUE(level.loaded) << level.errors;
        for (const auto& [mode, triggers] : level.data().triggers) {
            // Skipped before the at() lookups below and in DetectorPair, which would throw for a
            // mode without an entry.
            if (!level.data().hasMode(mode)) {
                continue;
            }
            DetectorPair detectors(level.data(), mode);
            RecordingOutcomeStorage outcome;
            TriggerDetector byMask(outcome);
            TriggerDetector byList(outcome);
            for (TriggerDetector* detector : {&byMask, &byList}) {
                detector->setWinlines(level.data().winlines.at(mode).get());
                detector->setTriggers(&triggers);
            }
            for (int round = 0; round < 3000; ++round) {
                SlotGrid grid = randomGrid(level.data(), random, mode);
                // Detection has to come first: it leaves the unique tiles that both trigger
                // detectors start from, one reading them as a mask over the mode's tiles, the
                // other as a list. Both then search the grid as it stands after detection.
                detectors.withTable.detectWins(grid, {});
                ASSERT_TRUE(detectors.withTable.uniqueTilesAsModeMask());
                byMask.detectTriggers(grid, detectors.withTable.uniqueModeTileMask(),
                                      detectors.withTable.getModeTiles(),
                                      *detectors.withTable.getCompiledMode());
                byList.detectTriggers(grid, detectors.withTable.getUniqueTiles());
                const auto& a = byMask.getTriggerTransitions();
                const auto& b = byList.getTriggerTransitions();
                ASSERT_EQ(a.size(), b.size()) << dir << " grid " << round;
                for (std::size_t i = 0; i < a.size(); ++i) {
                    EXPECT_EQ(a[i].tileId, b[i].tileId);
                    EXPECT_EQ(a[i].priority, b[i].priority);
                    EXPECT_EQ(a[i].targetMode, b[i].targetMode);
                    EXPECT_EQ(a[i].actionProperties, b[i].actionProperties);
                }
                fired += !a.empty();
            }
        }
    }
    // Counts grids with at least one transition, so the comparison cannot pass on empty results
    // alone.
    EXPECT_GT(fired, 100);
}

}  // namespace
