// Level values no machine can hold, or that would compute nonsense, are refused at load with
// the file, the JSON path and the value; values at the limits load and spin.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/events/EventDispatcher.h"
#include "game/slot/DiscardingOutcomeStorage.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"

namespace {

// Takes a working level file, changes chosen values in its JSON and checks whether LevelManager
// refuses the result or loads it into a machine that can spin. The refusal table runs one edit per
// case and looks for the matching entry in the ConfigReport. The limit tests go further and
// connect the loaded level to a GameModeManager and a Spinner. Random numbers come from a
// generator seeded by static call, so it is shared state and repeatable grids depend on seeding at
// the right moment.
std::string baseLevel() {
    std::ifstream file(std::string(SLOTS_SOURCE_DIR) + "/tests/slot/data/base.json");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Edit {
    const char* pointer;
    const char* json;
};

// Applies the edits in order to a fresh copy of the base level and writes it back as text. Because
// the text is written anew, numbers reach the loader as RapidJSON prints them, not as the edit
// spelled them. A pointer to a missing member creates it.
std::string edited(const std::vector<Edit>& edits) {
    rapidjson::Document document;
    document.Parse(baseLevel().c_str());
    for (const Edit& edit : edits) {
        // Set moves the value into the document without copying it. Sharing the document's
        // allocator keeps the moved arrays, objects and strings alive after this local is gone.
        rapidjson::Document value(&document.GetAllocator());
        value.Parse(edit.json);
        EXPECT_FALSE(value.HasParseError()) << edit.json;
        rapidjson::Pointer(edit.pointer).Set(document, value);
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
}

// The same place is written twice, because the edit uses a JSON pointer and the report its own
// form: /Tiles/0/PayTable/0/Reward is reported as Tiles[0].PayTable[0].Reward.
struct RefusedCase {
    Edit edit;
    const char* path;
    const char* value;  // the offending value, as the message shows it
};

class HostileLevelValues : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(HostileLevelValues, AreRefusedWithPathAndValue) {
    const RefusedCase& c = GetParam();
    engine::json::ConfigReport report("LevelConfig.json");
    LevelManager levels;
    EXPECT_FALSE(levels.load(edited({c.edit}), 0, report));
    bool found = false;
    // Path and value must belong to the same error. Other errors may stand in the report as well,
    // since one bad value can cause several.
    for (const auto& error : report.errors()) {
        found =
            found || (error.path == c.path && error.toString().find(c.value) != std::string::npos);
    }
    EXPECT_TRUE(found) << "wanted " << c.path << " with " << c.value << "\ngot:\n"
                       << report.toString();
}

// The expected text is not in each case the value that was written. For the list of threes it is
// 65, the number of reels, and for the ItemKey edit it is "Low". A bare 0 could match a digit
// elsewhere in the message, so that row asks for "found 0". The weights 1e-40 and 1e300 fit a
// double, but the first lies below the smallest normal float, about 1.18e-38, and the second above
// the largest.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileLevelValues,
    ::testing::Values(
        // Counts beyond what a round or the grid can hold.
        RefusedCase{{"/GameModes/1/Properties/FreeSpinCount", "1000000000"},
                    "GameModes[1].Properties.FreeSpinCount",
                    "1000000000"},
        RefusedCase{{"/GameModes/1/Properties/FreeSpinCount", "-5"},
                    "GameModes[1].Properties.FreeSpinCount",
                    "-5"},
        RefusedCase{{"/Triggers/0/Rule/1/ActionProperties/FreeSpinCount", "1000000000"},
                    "Triggers[0].Rule[1].ActionProperties.FreeSpinCount",
                    "1000000000"},
        RefusedCase{{"/Triggers/0/Rule/0/ActionProperties/FreeSpinCount", "-1"},
                    "Triggers[0].Rule[0].ActionProperties.FreeSpinCount",
                    "-1"},
        RefusedCase{{"/RowCountsPerReel/Default/2", "2147483647"},
                    "RowCountsPerReel.Default[2]",
                    "2147483647"},
        RefusedCase{{"/RowCountsPerReel/Default",
                     "[3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,"
                     "3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3]"},
                    "RowCountsPerReel.Default",
                    "65"},
        RefusedCase{
            {"/Tiles/0/ExtraFlags", R"({"Default": {"Stacked": {"Height": [2147483647]}}})"},
            "Tiles[0].ExtraFlags.Default.Stacked.Height[0]",
            "2147483647"},
        RefusedCase{
            {"/Tiles/0/ExtraFlags", R"({"Default": {"StackedSingle": {"Height": [100000000]}}})"},
            "Tiles[0].ExtraFlags.Default.StackedSingle.Height[0]",
            "100000000"},
        RefusedCase{{"/Tiles/2/ExtraFlags/FreeSpin/Multiplier/Value", "2147483647"},
                    "Tiles[2].ExtraFlags.FreeSpin.Multiplier.Value",
                    "2147483647"},
        RefusedCase{{"/Tiles/2/ExtraFlags/FreeSpin/Multiplier/Value", "-2147483648"},
                    "Tiles[2].ExtraFlags.FreeSpin.Multiplier.Value",
                    "-2147483648"},
        RefusedCase{{"/Tiles/2/ExtraFlags/FreeSpin/Multiplier/Value", "0"},
                    "Tiles[2].ExtraFlags.FreeSpin.Multiplier.Value",
                    "found 0"},
        RefusedCase{{"/Tiles/2/ExtraFlags/FreeSpin/Multiplier/Probability", "101"},
                    "Tiles[2].ExtraFlags.FreeSpin.Multiplier.Probability",
                    "101"},
        RefusedCase{{"/Tiles/2/ExtraFlags/FreeSpin/Multiplier/Probability", "-1"},
                    "Tiles[2].ExtraFlags.FreeSpin.Multiplier.Probability",
                    "-1"},
        RefusedCase{{"/Tiles/0/PayTable/0/Reward", "2147483647"},
                    "Tiles[0].PayTable[0].Reward",
                    "2147483647"},
        // Values that load but compute nonsense.
        RefusedCase{{"/Tiles/1/ItemKey", "1"}, "Tiles[1].ItemKey", "\"Low\""},
        RefusedCase{
            {"/Tiles/0/Probability/Default", "1e-40"}, "Tiles[0].Probability.Default", "1e-40"},
        RefusedCase{
            {"/Tiles/0/Probability/Default", "1e300"}, "Tiles[0].Probability.Default", "1e300"}));

TEST(HostileLevelLimits, ScalingEveryWeightAlikeGivesTheSameMachine) {
    // Returns the printed grids of 60 machines as one string, so two levels can be compared with a
    // single check. The levels object is declared outside the loop because the machines are given
    // a pointer to its data, which has to outlive them.
    auto grids = [](const std::string& json) {
        engine::json::ConfigReport report("LevelConfig.json");
        LevelManager levels;
        EXPECT_TRUE(levels.load(json, 0, report)) << report.toString();
        // The first spin of fresh machines: what later spins carry over (sticky tiles) plays
        // no part.
        std::string cells;
        for (std::uint32_t seed = 1; seed <= 60; ++seed) {
            engine::EventDispatcher dispatcher;
            DiscardingOutcomeStorage outcome;
            GameModeManager modes(dispatcher);
            Spinner spinner(modes, outcome);
            RandomNumberGenerator::seed(seed);  // before the mode starts: it places stickies
            modes.setLevelData(&levels.getLevelData(0));
            spinner.spin();
            cells += spinner.logOutput();
        }
        return cells;
    };
    // In units of 2^-64 the tiny weights are 5, 2.5, 1, 1 and 1. A power of two changes only the
    // exponent of a float, so sums and ratios round as before and the same seeds must pick the
    // same tiles. Another factor could shift a rounding and change a grid.
    const std::string plain = grids(baseLevel());
    // Every weight times 2^-64, which a float holds exactly: the weights keep their ratios.
    const std::string tiny =
        grids(edited({{"/Tiles/0/Probability/Default", "2.710505431213761e-19"},
                      {"/Tiles/1/Probability/Default", "1.3552527156068805e-19"},
                      {"/Tiles/2/Probability/Default", "5.421010862427522e-20"},
                      {"/Tiles/3/Probability/Default", "5.421010862427522e-20"},
                      {"/Tiles/4/Probability/Default", "5.421010862427522e-20"}}));
    EXPECT_EQ(plain, tiny);
}

// The counterpart of the refusal table: 64 rows on five reels, 10000 free spins, a multiplier of
// 1000 at 100 percent and stacks of height 1000 are accepted together. The stacks are far taller
// than the 64 rows, so spinning also exercises tiles that cannot fit in full.
TEST(HostileLevelLimits, ValuesAtTheLimitsLoadAndSpin) {
    const std::string json = edited({
        {"/RowCountsPerReel/Default", "[64,64,64,64,64]"},
        {"/GameModes/1/Properties/FreeSpinCount", "10000"},
        {"/Tiles/2/ExtraFlags/FreeSpin/Multiplier/Value", "1000"},
        {"/Tiles/2/ExtraFlags/FreeSpin/Multiplier/Probability", "100"},
        {"/Tiles/0/ExtraFlags", R"({"Default": {"Stacked": {"Height": [1000]}}})"},
        {"/Tiles/1/ExtraFlags", R"({"Default": {"StackedSingle": {"Height": [1000]}}})"},
        {"/Tiles/0/PayTable/1/Reward", "10000000"},
    });
    engine::json::ConfigReport report("LevelConfig.json");
    LevelManager levels;
    ASSERT_TRUE(levels.load(json, 0, report)) << report.toString();
    engine::EventDispatcher dispatcher;
    DiscardingOutcomeStorage outcome;
    GameModeManager modes(dispatcher);
    Spinner spinner(modes, outcome);
    modes.setLevelData(&levels.getLevelData(0));
    RandomNumberGenerator::seed(11);
    for (int spin = 0; spin < 30; ++spin) {
        spinner.spin();
        // Passes the triggers found by this spin to the mode manager, so later spins can run in
        // the free spin mode, where the edited multiplier applies.
        modes.updateGameMode(spinner.getTriggerDetector().getTriggerTransitions());
    }
}

}  // namespace

namespace {

// The largest grant, retriggered on every spin of a round far longer than any machine plays:
// the count saturates, and ending the round goes back to the base game.
TEST(HostileLevelLimits, FreeSpinsRetriggeredForEverSaturateAndTheRoundCanBeEnded) {
    engine::json::ConfigReport report("LevelConfig.json");
    LevelManager levels;
    ASSERT_TRUE(levels.load(baseLevel(), 0, report)) << report.toString();
    engine::EventDispatcher dispatcher;
    GameModeManager modes(dispatcher);
    modes.setLevelData(&levels.getLevelData(0));
    // 10000 is the largest count the limit test above loads. The transition below keeps a pointer
    // to this object, so it has to live as long as the loop that uses it.
    const ActionProperties grant{"", 10000};
    const TriggerTransition retrigger{1, -1, GameMode::FreeSpin, &grant, TransitionType::Direct,
                                      {}};
    // 250000 grants of 10000 add up to 2,500,000,000, more than the 2,147,483,647 a 32-bit int can
    // hold, so a plain sum would overflow before the loop ends.
    for (int spin = 0; spin < 250000; ++spin) {
        modes.updateGameMode({retrigger});
    }
    EXPECT_EQ(modes.getCurrentGameMode(), GameMode::FreeSpin);
    // Asks for a count near the top of the int range and not for an exact number. A counter that
    // wrapped to a negative value would fail here, and so would one that was reset on the way.
    EXPECT_GT(modes.getFreeSpinsLeft(), 2'000'000'000);
    modes.endRound();
    EXPECT_EQ(modes.getCurrentGameMode(), GameMode::Default);
    // Ending the round has to drop the whole remaining count and any queued transition. If either
    // stayed, the base game would start with spins or a mode change left over from the old round.
    EXPECT_EQ(modes.getFreeSpinsLeft(), 0);
    EXPECT_FALSE(modes.isThereAnyPendingTransitions());
}

}  // namespace
