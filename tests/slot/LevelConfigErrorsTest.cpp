/*
 * Checks that LevelManager::load refuses bad level configurations and reports them in a form a
 * person can act on. The table cases start from base.json, which breakBaseLevel parses, damages in
 * one place and turns back into text; the parameterised test loads that text and looks for the
 * expected path and message in the ConfigReport. The separate tests cover text that is not JSON,
 * roots that are not objects, a failed reload over a good level, and a mode name that is valid but
 * absent from the level.
 */
#include <gtest/gtest.h>

#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "tests/slot/SlotTestSupport.h"

namespace {

// One broken variant of the valid base level: the value at `pointer` is replaced by `json`
// (or removed when `json` is null), and loading must fail with an error at `path`.
struct BrokenLevel {
    // JSON Pointer into base.json, with slashes and zero-based array indexes.
    const char* pointer;
    // JSON text rather than a plain string, so a string value carries its own quotes while 12.5 or
    // [] stands bare.
    const char* json;
    // Written in the report's notation, as in Tiles[0].Algorithm. It can name another key than the
    // pointer does when the damage shows up elsewhere.
    const char* path;
    // Fragment that the error message has to contain; the rest of the wording is free to change.
    const char* message;
};

// Returns base.json as text with the one change applied. It uses EXPECT because ASSERT works only
// in functions returning void, so a parse failure marks the test as failed but does not stop this
// function.
std::string breakBaseLevel(const BrokenLevel& c) {
    rapidjson::Document document;
    document.Parse(slottest::readFile(slottest::fixturePath("base.json")).c_str());
    EXPECT_FALSE(document.HasParseError());
    if (c.json == nullptr) {
        // The pointer has to resolve in base.json, since Erase leaves the document as it is when
        // it finds nothing there.
        rapidjson::Pointer(c.pointer).Erase(document);
    } else {
        // Set moves the value into the tree instead of copying it, so its nodes must come from the
        // target document's allocator to outlive this local.
        rapidjson::Document value(&document.GetAllocator());
        value.Parse(c.json);
        EXPECT_FALSE(value.HasParseError()) << c.json;
        // Set also creates a missing member, which is how the misspelt "Defualt" weight gets added
        // to a tile.
        rapidjson::Pointer(c.pointer).Set(document, value);
    }
    // load takes text, so the edited tree is written out again and goes through parsing like any
    // configuration.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
}

class LevelConfigErrors : public ::testing::TestWithParam<BrokenLevel> {};

TEST_P(LevelConfigErrors, NameFilePathAndValueAndRefuseTheLevel) {
    const BrokenLevel& c = GetParam();
    engine::json::ConfigReport report("LevelConfig.json");
    LevelManager manager;
    // Id 7 is unused in this new manager, so hasLevelData below can be true only if the refused
    // load stored something.
    EXPECT_FALSE(manager.load(breakBaseLevel(c), 7, report));
    EXPECT_FALSE(manager.hasLevelData(7)) << "a refused level is not half-loaded";
    bool found = false;
    for (const auto& error : report.errors()) {
        // One change may cause several errors, so this searches for a match instead of expecting a
        // single entry. The path must be equal; the message need only contain the fragment.
        if (error.path == c.path && error.message.find(c.message) != std::string::npos) {
            found = true;
            // rfind starting at position 0 can match only at the beginning, so a result of 0 means
            // the text starts with the file name and the path.
            EXPECT_EQ(error.toString().rfind(std::string("LevelConfig.json: ") + c.path, 0), 0u);
        }
    }
    EXPECT_TRUE(found) << "wanted " << c.path << ": ..." << c.message << "...\ngot:\n"
                       << report.toString();
}

// Several values sit just past a limit: reel 5 where there are 5 reels, or 15 random cells where
// 14 are allowed. In some rows the error belongs to another key than the changed one. Renaming
// mode 0 to "FreeSpin" is reported at GameModes[1], where the name appears the second time, and
// switching a trigger to "HiddenSelectionPopup" makes its RewardOptions key required.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelConfigErrors,
    ::testing::Values(
        BrokenLevel{"/Tiles/0/Algorithm", R"("LeftToRigth")", "Tiles[0].Algorithm",
                    "unknown algorithm \"LeftToRigth\" (expected one of: AllDirections"},
        BrokenLevel{"/GameModes/1/Name", R"("Freespin")", "GameModes[1].Name",
                    "unknown game mode \"Freespin\""},
        BrokenLevel{"/Triggers/0/TransitionType", R"("Popup")", "Triggers[0].TransitionType",
                    "unknown transition type \"Popup\""},
        BrokenLevel{"/Triggers/0/Tile", R"("Scater")", "Triggers[0].Tile",
                    "no tile is named \"Scater\""},
        BrokenLevel{"/Triggers/0/CurrentMode/1", R"("Bonus")", "Triggers[0].CurrentMode[1]",
                    "unknown game mode \"Bonus\""},
        BrokenLevel{"/Triggers/0/ChangeGameModeTo", R"("BonusFreeSpin")",
                    "Triggers[0].ChangeGameModeTo", "is not one of this machine's"},
        BrokenLevel{"/Tiles/1/ItemKey", nullptr, "Tiles[1].ItemKey",
                    "required key is missing; add \"ItemKey\" with an integer"},
        BrokenLevel{"/Tiles/1/ItemKey", R"("2")", "Tiles[1].ItemKey",
                    "expected an integer, found \"2\""},
        BrokenLevel{"/Tiles/0/PayTable/1/Reward", "12.5", "Tiles[0].PayTable[1].Reward",
                    "expected an integer, found 12.5"},
        BrokenLevel{"/Tiles/2/ExtraFlags/Default/Wild", R"("yes")",
                    "Tiles[2].ExtraFlags.Default.Wild", "expected true or false"},
        BrokenLevel{"/Tiles/0/Probability/Defualt", "3", "Tiles[0].Probability.Defualt",
                    "unknown game mode \"Defualt\""},
        BrokenLevel{"/Tiles/0/Probability/Default", "-1", "Tiles[0].Probability.Default",
                    "at least 0"},
        BrokenLevel{"/MinEngineVersion", nullptr, "MinEngineVersion", "required key is missing"},
        BrokenLevel{"/Triggers", R"({})", "Triggers", "expected an array, found {}"},
        BrokenLevel{"/GameModes/0/Name", R"("FreeSpin")", "GameModes[1].Name", "is listed twice"},
        BrokenLevel{"/GameModes", R"([{"Name": "FreeSpin"}])", "GameModes", "no \"Default\" mode"},
        BrokenLevel{"/RowCountsPerReel/Default/2", "0", "RowCountsPerReel.Default[2]",
                    "at least one row"},
        BrokenLevel{"/Winlines/Default/1", "[0, 0, 0]", "Winlines.Default[1]", "one row per reel"},
        BrokenLevel{"/Winlines/Default/1/4", "3", "Winlines.Default[1][4]",
                    "row 3 is outside reel 4"},
        BrokenLevel{"/Tiles/0/PayTable", "[]", "Tiles[0].PayTable", "at least one row"},
        BrokenLevel{"/Tiles/0/PayTable/0/Count", "0", "Tiles[0].PayTable[0].Count", "at least 1"},
        BrokenLevel{"/Tiles/2/ExtraFlags/FreeSpin/Multiplier/Value", nullptr,
                    "Tiles[2].ExtraFlags.FreeSpin.Multiplier.Value", "required key is missing"},
        BrokenLevel{"/Tiles/2/Algorithm", nullptr, "Tiles[2].Algorithm", "required key is missing"},
        BrokenLevel{"/Tiles/3/ExtraFlags/Default/Sticky/Direction", R"({"Reel": 1})",
                    "Tiles[3].ExtraFlags.Default.Sticky.Direction.Row",
                    "without \"Row\" moves 2147483647 rows"},
        BrokenLevel{"/Tiles/3/ExtraFlags/Default/Sticky/Direction/Reel", "5",
                    "Tiles[3].ExtraFlags.Default.Sticky.Direction.Reel",
                    "must be smaller than the 5 reels"},
        BrokenLevel{"/Tiles/3/ExtraFlags/Default/Sticky/Start/RandomCount", "15",
                    "Tiles[3].ExtraFlags.Default.Sticky.Start.RandomCount",
                    "between 0 and the 14 cells"},
        BrokenLevel{"/Tiles/3/ExtraFlags/Default/Sticky/Start/Positions/0/Row", "3",
                    "Tiles[3].ExtraFlags.Default.Sticky.Start.Positions[0].Row",
                    "row 3 is outside reel 0"},
        BrokenLevel{"/Tiles/3/ExtraFlags/Default/Stacked", R"({"Height": []})",
                    "Tiles[3].ExtraFlags.Default.Stacked.Height", "at least one stack height"},
        BrokenLevel{"/Triggers/1/Rule/0/Reel", "9", "Triggers[1].Rule[0].Reel",
                    "reel 9 is outside the grid"},
        BrokenLevel{"/Triggers/0/Rule", "[]", "Triggers[0].Rule", "at least one row"},
        BrokenLevel{"/Triggers/0/TransitionType", R"("HiddenSelectionPopup")",
                    "Triggers[0].RewardOptions", "required key is missing"},
        BrokenLevel{"/Tiles", R"([{"Name": "Only", "ItemKey": 1, "Probability": {"Default": 0}}])",
                    "Tiles", "mode \"Default\" has no tile with a non-zero"},
        BrokenLevel{"/Tiles",
                    R"([{"Name": "M", "ItemKey": 1, "Probability": {"Default": 1},
                         "ExtraFlags": {"Default": {"Mystery": true}}},
                        {"Name": "G", "ItemKey": 2, "Probability": {"Default": 1},
                         "ExtraFlags": {"Default": {"Ruby": true}}}])",
                    "Tiles", "nothing to turn into"}));

// The offset counts from zero: the opening brace is byte 0, the square bracket byte 14, and the
// closing brace, which cannot start an array element, byte 15.
TEST(LevelConfigErrorsSyntax, InvalidJsonGivesTheByteOffsetAndReason) {
    engine::json::ConfigReport report("LevelConfig.json");
    LevelManager manager;
    EXPECT_FALSE(manager.load("{\"GameModes\": [}", 0, report));
    // Stops on any other count, because the next check indexes the first error.
    ASSERT_EQ(report.errors().size(), 1u);
    EXPECT_EQ(report.errors()[0].toString(),
              "LevelConfig.json: invalid JSON at byte 15: Invalid value.");
}

// All four texts are valid JSON with a root that is no object, so they get past the syntax check.
// Only the refusal is required here, not its wording.
TEST(LevelConfigErrorsSyntax, NonObjectDocumentIsRefused) {
    for (const char* text : {"[]", "42", "\"level\"", "null"}) {
        engine::json::ConfigReport report("LevelConfig.json");
        LevelManager manager;
        EXPECT_FALSE(manager.load(text, 0, report)) << text;
        EXPECT_FALSE(report.ok());
    }
}

// An empty object parses but lacks the required keys, so the second load fails under an id that
// already holds a level.
TEST(LevelConfigErrorsSyntax, AFailedReloadKeepsThePreviousDefinition) {
    LevelManager manager;
    engine::json::ConfigReport first("LevelConfig.json");
    ASSERT_TRUE(manager.load(slottest::readFile(slottest::fixturePath("base.json")), 3, first));
    // Keeps the address as well as reading the content later: the address shows that the stored
    // object was not replaced, the version string that it was not overwritten in place.
    const LevelData* before = &manager.getLevelData(3);
    engine::json::ConfigReport second("LevelConfig.json");
    EXPECT_FALSE(manager.load("{}", 3, second));
    ASSERT_TRUE(manager.hasLevelData(3));
    EXPECT_EQ(&manager.getLevelData(3), before);
    EXPECT_EQ(manager.getLevelData(3).minEngineVersion, "1.2.0");
    EXPECT_GE(second.errors().size(), 6u) << "every missing top-level key is reported";
}

// An absent mode is skipped when it is listed in CurrentMode, yet refused as a ChangeGameModeTo
// target, as the table above shows. Loading must therefore succeed and leave no map entry for it.
TEST(LevelConfigErrorsSyntax, ATriggerListingAModeTheLevelLacksProducesNoTrigger) {
    // "BonusFreeSpin" in CurrentMode is a valid mode name the base level simply lacks.
    slottest::TestLevel level = slottest::TestLevel::fromFixture("base.json");
    ASSERT_TRUE(level.loaded) << level.errors;
    EXPECT_EQ(level.data().triggers.count(GameMode::BonusFreeSpin), 0u);
}

}  // namespace
