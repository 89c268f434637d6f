/*
 * Checks what the parser builds from a valid level: modes, grids, winlines, tiles with their flags
 * and pay rules, and triggers. Most tests share a fixture that loads base.json and then read the
 * resulting LevelData, so their expected numbers and tile names are tied to that file. The others
 * parse a minimal level written inline, query the name tables, or pass LevelData to the parser's
 * static helpers. Changing base.json means going through the expectations here as well.
 */
#include <gtest/gtest.h>

#include <climits>

#include "game/slot/LevelParser.h"
#include "game/slot/TriggerRules.h"
#include "game/slot/WinRules.h"
#include "tests/slot/SlotTestSupport.h"

using slottest::TestLevel;

namespace {

// GoogleTest builds a new fixture object for each test, so base.json is loaded afresh and no test
// sees another's data.
class LevelParserTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the bodies can use data()
    // without checking the load again.
    void SetUp() override { ASSERT_TRUE(level.loaded) << level.errors; }
    const LevelData& data() const { return level.data(); }
    TestLevel level = TestLevel::fromFixture("base.json");
};

// The vector comparison also fixes the order of the modes, which a comparison of sets would not.
TEST_F(LevelParserTest, ReadsModesInFileOrderWithTheirProperties) {
    EXPECT_EQ(data().gameModes,
              (std::vector<GameMode>{GameMode::Default, GameMode::FreeSpin, GameMode::BonusGame}));
    EXPECT_EQ(data().minEngineVersion, "1.2.0");
    EXPECT_TRUE(data().gameModeProperties.at(GameMode::FreeSpin).popAndDrop);
    EXPECT_EQ(data().gameModeProperties.at(GameMode::FreeSpin).freeSpinCount, 10);
    EXPECT_EQ(data().gameModeProperties.at(GameMode::BonusGame).bonusGame, "MagiLair");
    EXPECT_FALSE(data().gameModeProperties.at(GameMode::Default).popAndDrop);
}

// Compares the pointers, not the contents: a mode without its own entry holds the same vector as
// Default. A write through one mode's pointer would therefore show up in the others. FreeSpin has
// its own winlines, so its pointer must differ.
TEST_F(LevelParserTest, ModesFallingBackToDefaultShareItsVectors) {
    const auto& rows = data().rowCountsPerReel;
    EXPECT_EQ(rows.at(GameMode::FreeSpin).get(), rows.at(GameMode::Default).get());
    EXPECT_EQ(rows.at(GameMode::BonusGame).get(), rows.at(GameMode::Default).get());
    const auto& lines = data().winlines;
    EXPECT_EQ(lines.at(GameMode::BonusGame).get(), lines.at(GameMode::Default).get());
    EXPECT_NE(lines.at(GameMode::FreeSpin).get(), lines.at(GameMode::Default).get());
    // One line, given as a row index for each of the five reels.
    EXPECT_EQ(*lines.at(GameMode::FreeSpin), (Winlines{{2, 2, 2, 2, 2}}));
}

// Leaving a tile out shifts the ones after it: "High" is at index 1 in Default but at index 0 in
// FreeSpin, where "Low" is gone. An index into one mode's list is not valid for another.
TEST_F(LevelParserTest, ATileWithZeroWeightDoesNotExistInThatMode) {
    auto names = [&](GameMode mode) {
        std::vector<std::string> result;
        for (const SlotTile& tile : data().tiles.at(mode)) {
            result.push_back(tile.name);
        }
        return result;
    };
    EXPECT_EQ(names(GameMode::Default),
              (std::vector<std::string>{"Low", "High", "Wild", "Sticky", "Scatter"}));
    EXPECT_EQ(names(GameMode::FreeSpin),
              (std::vector<std::string>{"High", "Wild", "Sticky", "Scatter"}));
    EXPECT_FLOAT_EQ(data().tiles.at(GameMode::Default)[1].probability, 2.5f);
}

TEST_F(LevelParserTest, PayRowsAreSortedByCountHighestFirst) {
    const SlotTile* low = level.tile("Low");
    auto* rule = dynamic_cast<const WinRuleByCountPerWinline*>(low->winRule.get());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->getPayTableWinCounts(), (std::vector<int>{5, 4, 3}));
    EXPECT_EQ(low->maxReward, 50);
    // Taking the address of the returned algorithm selects the pointer form of dynamic_cast, which
    // gives null on a wrong type where the reference form would throw.
    EXPECT_NE(dynamic_cast<const RightToLeftAlgorithm*>(
                  &dynamic_cast<const WinRuleByCountPerWinline*>(level.tile("High")->winRule.get())
                       ->getAlgorithm()),
              nullptr);
}

// The flag is worked out separately for each mode and can be true for more than one tile. "Low"
// tops out at 50 and "High" ties with it, so both carry the flag in Default.
TEST_F(LevelParserTest, TilesTyingForTheTopRewardAreAllHighestPaying) {
    EXPECT_TRUE(level.tile("Low")->isHighestPaying);
    EXPECT_TRUE(level.tile("High")->isHighestPaying);
    EXPECT_FALSE(level.tile("Scatter")->isHighestPaying);
    EXPECT_FALSE(level.tile("Wild")->isHighestPaying);
    // Without "Low" in free spins, "High" alone holds the top reward there.
    EXPECT_TRUE(level.tile("High", GameMode::FreeSpin)->isHighestPaying);
}

// Whether a value of false creates a flag object depends on the flag, so null checks on these
// pointers do not mean the same for each one.
TEST_F(LevelParserTest, FlagReadersFollowTheirOwnRules) {
    const ExtraflagsContainer& wild = level.tile("Wild")->extraFlags;
    EXPECT_TRUE(wild.wild);
    EXPECT_NE(wild.expanding, nullptr) << "\"Expanding\": false still creates the flag";
    EXPECT_EQ(wild.ruby, nullptr) << "\"Ruby\": false creates no flag";
    EXPECT_TRUE(wild.anyExtraFlagConfigured);
    EXPECT_EQ(wild.multiplier, nullptr);

    // The same tile has separate flags in each mode: free spins add a multiplier, and the
    // expanding flag from Default does not carry over.
    const ExtraflagsContainer& freeSpinWild = level.tile("Wild", GameMode::FreeSpin)->extraFlags;
    ASSERT_NE(freeSpinWild.multiplier, nullptr);
    EXPECT_EQ(freeSpinWild.multiplier->value, 2);
    EXPECT_EQ(freeSpinWild.multiplier->probability, 50);
    EXPECT_TRUE(freeSpinWild.multiplier->involvedInWin);
    EXPECT_EQ(freeSpinWild.expanding, nullptr);

    EXPECT_FALSE(level.tile("Low")->extraFlags.anyExtraFlagConfigured);
}

// The level is loaded a second time with a report of its own so that the warnings can be read.
// Both must leave the load successful.
TEST_F(LevelParserTest, UnknownFlagsAreIgnoredWithAWarning) {
    engine::json::ConfigReport report("base.json");
    LevelManager manager;
    ASSERT_TRUE(manager.load(slottest::readFile(slottest::fixturePath("base.json")), 0, report));
    // "Expanding": false still makes the tile expand, so its ignored value is warned too.
    ASSERT_EQ(report.warnings().size(), 2u);
    EXPECT_EQ(report.warnings()[0].path, "Tiles[2].ExtraFlags.Default.Expanding");
    EXPECT_EQ(report.warnings()[1].path, "Tiles[2].ExtraFlags.Default.Sparkle");
}

// A start can combine fixed cells and random ones: here reel 0, row 1 plus a random count of 2.
// The direction moves one reel and no rows each step.
TEST_F(LevelParserTest, StickyFlagKeepsDurationStepsAndStart) {
    const StickyExtraFlag& sticky = *level.tile("Sticky")->extraFlags.sticky;
    EXPECT_EQ(sticky.duration, 3);
    EXPECT_TRUE(sticky.hasDirection);
    EXPECT_FALSE(sticky.randomDirection);
    EXPECT_EQ(sticky.reelStep, 1);
    EXPECT_EQ(sticky.rowStep, 0);
    EXPECT_TRUE(sticky.hasStart);
    EXPECT_EQ(sticky.randomCount, 2);
    EXPECT_EQ(sticky.startPositions, (std::vector<TilePosition>{{0, 1}}));
}

// The smallest level used here has one reel of three rows, no winlines and no triggers. An empty
// "Sticky" object still creates the flag, with INT_MAX as its duration, so in practice the count
// does not run out, and with both steps at 0.
TEST(LevelParserDefaults, StickyWithoutDurationOrDirectionStaysPutUntilTheModeChanges) {
    TestLevel level(R"({"GameModes": [{"Name": "Default"}], "MinEngineVersion": "1",
        "RowCountsPerReel": {"Default": [3]}, "Winlines": {"Default": []},
        "Tiles": [{"Name": "S", "ItemKey": 1, "Probability": {"Default": 1},
                   "ExtraFlags": {"Default": {"Sticky": {}}}}], "Triggers": []})");
    ASSERT_TRUE(level.loaded) << level.errors;
    const StickyExtraFlag& sticky = *level.tile("S")->extraFlags.sticky;
    EXPECT_EQ(sticky.duration, INT_MAX);
    EXPECT_FALSE(sticky.hasDirection);
    EXPECT_FALSE(sticky.randomDirection);
    EXPECT_EQ(sticky.reelStep, 0);
    EXPECT_EQ(sticky.rowStep, 0);
    EXPECT_FALSE(sticky.hasStart);
}

// A mode of the level with no triggers still has an entry holding an empty list, so at() works for
// BonusGame. A mode the level lacks has no entry, and at() would throw for it.
TEST_F(LevelParserTest, TriggersAreBuiltForEachListedModeTheLevelHas) {
    const auto& triggers = data().triggers;
    ASSERT_EQ(triggers.at(GameMode::Default).size(), 2u);
    ASSERT_EQ(triggers.at(GameMode::FreeSpin).size(), 1u);
    EXPECT_TRUE(triggers.at(GameMode::BonusGame).empty());
    EXPECT_EQ(triggers.count(GameMode::BonusFreeSpin), 0u) << "not a mode of this level";

    const Trigger& freeSpins = triggers.at(GameMode::Default)[0];
    EXPECT_EQ(freeSpins.tileId, 5);
    EXPECT_EQ(freeSpins.priority, 2);
    EXPECT_EQ(freeSpins.changeGameModeTo, GameMode::FreeSpin);
    EXPECT_EQ(freeSpins.transitionType, TransitionType::DirectFreeSpinPopup);
    // Each mode's copy has its own rule object.
    EXPECT_NE(freeSpins.rule.get(), triggers.at(GameMode::FreeSpin)[0].rule.get());
}

// The first row gives its own free spin count, 15. The second gives none and takes 10 from
// FreeSpin, the mode it leads to. The other trigger leads to BonusGame and takes its bonus name in
// the same way, along with that mode's count of 0.
TEST_F(LevelParserTest, ActionPropertiesFallBackToTheTargetMode) {
    auto* rule = dynamic_cast<const TriggerRuleByCountPerGrid*>(
        data().triggers.at(GameMode::Default)[0].rule.get());
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->getRows().size(), 2u);
    EXPECT_EQ(rule->getRows()[0].count, 4);
    EXPECT_EQ(rule->getRows()[0].actionProperties.freeSpinCount, 15);
    EXPECT_EQ(rule->getRows()[1].actionProperties.freeSpinCount, 10) << "target mode's count";

    auto* precise = dynamic_cast<const TriggerRulePrecise*>(
        data().triggers.at(GameMode::Default)[1].rule.get());
    ASSERT_NE(precise, nullptr);
    EXPECT_EQ(precise->getRows()[0].actionProperties.bonusGame, "MagiLair");
    EXPECT_EQ(precise->getRows()[0].actionProperties.freeSpinCount, 0) << "target mode has 0";
}

// Lookups are case-sensitive and return an empty optional for unknown names instead of a default
// value. The casts pin the enum numbers, so inserting or reordering enumerators fails here.
TEST(LevelParserNames, TablesMatchExactNamesOnly) {
    LevelParser parser;
    EXPECT_EQ(parser.stringToGameMode("BonusFreeSpin"), GameMode::BonusFreeSpin);
    EXPECT_EQ(parser.stringToGameMode("freespin"), std::nullopt);
    EXPECT_EQ(parser.stringToTransition("HiddenSelectionPopup"),
              TransitionType::HiddenSelectionPopup);
    EXPECT_EQ(parser.stringToAlgorithmType("NonConsecutiveWinLine"),
              AlgorithmType::NonConsecutiveWinLine);
    EXPECT_EQ(parser.stringToAlgorithmType("LeftToRigth"), std::nullopt);
    EXPECT_EQ(parser.gameModeToString(GameMode::BonusGame), "BonusGame");
    EXPECT_EQ(static_cast<int>(GameMode::BonusGame), 3);
    EXPECT_EQ(static_cast<int>(TransitionType::HiddenSelectionPopup), 3);
    EXPECT_EQ(static_cast<int>(AlgorithmType::Precise), 5);
    // Scatter is a known algorithm type with no winline algorithm behind it, so callers have to
    // handle null.
    EXPECT_EQ(LevelParser::getWinlineAlgorithmByType(AlgorithmType::Scatter), nullptr);
}

TEST_F(LevelParserTest, NormalizeRescalesEachModeToOneHundred) {
    // Works on a copy, as normalizing changes the weights in place and data() is const.
    LevelData copy = data();
    LevelParser::normalizeTilesProbabilities(copy);
    for (const auto& [mode, tiles] : copy.tiles) {
        double sum = 0;
        for (const SlotTile& tile : tiles) {
            sum += tile.probability;
        }
        EXPECT_NEAR(sum, 100.0, 1e-4);
    }
    // The Default weights add up to 10.5, so the 5 of "Low" becomes 5 * 100 / 10.5, about 47.62.
    EXPECT_NEAR(copy.tiles.at(GameMode::Default)[0].probability, 5 * 100 / 10.5, 1e-4);
}

struct PriorityCase {
    std::vector<std::pair<int, GameMode>> triggers;  // priority, target
    // Expected result of arePrioritiesContiguous: no gaps and no repeated numbers.
    bool contiguous;
    // Expected result of isBonusHigherPriority, where the lower number ranks higher.
    bool bonusFirst;
};

class PriorityChecks : public ::testing::TestWithParam<PriorityCase> {};

// Builds a bare LevelData by hand with all triggers under Default. Only the priority and target
// mode are set, so the two checks must not need a rule or a tile.
TEST_P(PriorityChecks, FollowTheirDefinitions) {
    LevelData level;
    for (auto [priority, target] : GetParam().triggers) {
        Trigger trigger;
        trigger.priority = priority;
        trigger.changeGameModeTo = target;
        level.triggers[GameMode::Default].push_back(trigger);
    }
    EXPECT_EQ(LevelParser::arePrioritiesContiguous(level), GetParam().contiguous);
    EXPECT_EQ(LevelParser::isBonusHigherPriority(level), GetParam().bonusFirst);
}

// Neither the listing order nor the starting number matters for contiguity: 3, 2 passes like 1, 2,
// while 1, 3 has a gap and 2, 2 repeats. Bonus at 2 ranks before free spins at 3 but not before
// free spins at 1. Without a bonus trigger the second check is true for an empty list and for 1,
// 3, yet false for a single free spin trigger at priority 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PriorityChecks,
    ::testing::Values(PriorityCase{{}, true, true},
                      PriorityCase{{{3, GameMode::FreeSpin}, {2, GameMode::BonusGame}}, true, true},
                      PriorityCase{
                          {{1, GameMode::FreeSpin}, {2, GameMode::BonusGame}}, true, false},
                      PriorityCase{{{1, GameMode::FreeSpin}, {3, GameMode::FreeSpin}}, false, true},
                      PriorityCase{{{2, GameMode::FreeSpin}, {2, GameMode::FreeSpin}}, false, true},
                      PriorityCase{{{0, GameMode::FreeSpin}}, true, false}));

}  // namespace
