/*
 * Exercises the store of bonus prize tables, first by handing JSON text straight to its two
 * loaders and then by letting it find the files through a level's triggers. The loaders take a
 * level number and a report; a table is kept under that level, and a fault lands in the report
 * with the file name and the path to the bad value. A refused table leaves the level's earlier one
 * in place. A level without a table answers with an empty list, which stands for the built-in
 * values.
 */
#include "game/bonus/BonusGamesManager.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "game/slot/TriggerRules.h"

namespace {

// One valid stage as text, without the outer brackets of BonusValues, so a test can join several
// with commas. The first prize, 20, sits at index 4 behind four -1 cards, which is why the tests
// probe [0][4].
const char* kTwelve = "[-1, -1, -1, -1, 20, 20, 30, 30, 40, 40, 50, 50]";

// An empty report gives an empty string, so an error that was not raised fails the text comparison
// instead of reading past the end.
std::string firstError(const engine::json::ConfigReport& report) {
    return report.errors().empty() ? std::string() : report.errors()[0].toString();
}

TEST(BonusGamesManager, StoresTablesPerLevel) {
    BonusGamesManager manager;
    engine::json::ConfigReport report("MagiLair.json");
    ASSERT_TRUE(
        manager.loadMagisLayer(std::string(R"({"BonusValues": [)") + kTwelve + "]}", 2, report))
        << report.toString();
    engine::json::ConfigReport pickReport("PickAnObject.json");
    ASSERT_TRUE(
        manager.loadPickAnObjectLayer(R"({"BetMultipliers": [1, 2.5, 3, 4, 5]})", 2, pickReport));
    EXPECT_EQ(manager.getMagiLairData(2).size(), 1u);
    EXPECT_EQ(manager.getMagiLairData(2)[0][4], 20);
    EXPECT_TRUE(manager.getMagiLairData(3).empty());
    EXPECT_EQ(manager.getPickAnObjectData(2), (std::vector<float>{1, 2.5f, 3, 4, 5}));
    EXPECT_TRUE(manager.getPickAnObjectData(3).empty());
    EXPECT_EQ(manager.getMagiLairDataSize(), 1);
    // Five multipliers were stored yet the size is 1, so it counts levels rather than values.
    EXPECT_EQ(manager.getPickAnObjectSize(), 1);
    manager.clear();
    EXPECT_EQ(manager.getMagiLairDataSize(), 0);
}

TEST(BonusGamesManager, BrokenTablesAreReportedAndKeepWhatTheLevelHad) {
    struct Case {
        bool magiLair;
        std::string text;
        std::string expected;
    };
    const std::string twelve = kTwelve;
    // The second case joins the valid stage three times. Its third copy, index 2, starts with -1,
    // and as no stage follows the third, that card is refused at BonusValues[2][0].
    const Case cases[] = {
        {true, R"({"BonusValues": [[1, 1, 2]]})",
         "MagiLair.json: BonusValues[0]: a stage needs exactly 12 card values, found 3"},
        {true, R"({"BonusValues": [)" + twelve + "," + twelve + "," + twelve + "]}",
         "MagiLair.json: BonusValues[2][0]: the third stage is the last"},
        {true, R"({"BonusValues": [[0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5]]})",
         "MagiLair.json: BonusValues[0][0]: a card is -1 (higher level) or a prize multiplier "
         "of at least 1, found 0"},
        {true, R"({"BonusValues": []})", "MagiLair.json: BonusValues: needs at least"},
        {true, R"({"Values": []})",
         "MagiLair.json: BonusValues: required key is missing; add \"BonusValues\" with an array"},
        {true, R"({"BonusValues": [[1, "x"]]})",
         "MagiLair.json: BonusValues[0][1]: expected an integer, found \"x\""},
        {false, R"({"BetMultipliers": [1, 2, 3]})",
         "PickAnObject.json: BetMultipliers: the game has five objects and needs exactly 5 "
         "multipliers, found 3"},
        {false, R"({"BetMultipliers": [1, 2, 3, 4, -5]})",
         "PickAnObject.json: BetMultipliers[4]: a multiplier must not be negative, found -5"},
        {false, R"({"BetMultipliers": [1, 2, 3, 4, )", "PickAnObject.json: invalid JSON"},
    };
    for (const Case& c : cases) {
        BonusGamesManager manager;
        engine::json::ConfigReport good("good.json");
        // Level 1 gets good tables first, so the failed load below has something it could wrongly
        // overwrite.
        ASSERT_TRUE(manager.loadMagisLayer(R"({"BonusValues": [)" + twelve + "]}", 1, good));
        ASSERT_TRUE(
            manager.loadPickAnObjectLayer(R"({"BetMultipliers": [1, 2, 3, 4, 5]})", 1, good));
        engine::json::ConfigReport report(c.magiLair ? "MagiLair.json" : "PickAnObject.json");
        const bool loaded = c.magiLair ? manager.loadMagisLayer(c.text, 1, report)
                                       : manager.loadPickAnObjectLayer(c.text, 1, report);
        EXPECT_FALSE(loaded) << c.text;
        // The expected text is compared as a prefix, which lets a case stop early, as "invalid
        // JSON" does, and leave the rest of the message open.
        EXPECT_EQ(firstError(report).substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(manager.getMagiLairData(1)[0][4], 20);
        EXPECT_EQ(manager.getPickAnObjectData(1).size(), 5u);
    }
}

TEST(BonusGamesManager, LoadsTheFilesTheLevelsBonusTriggersName) {
    // The process id in the folder name keeps test processes running at the same time out of each
    // other's files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("bonus-level-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "MagiLair.json") << R"({"BonusValues": [)" << kTwelve << "]}";
    // Two multipliers where five are needed make this file the broken one of the pair.
    std::ofstream(dir / "PickAnObject.json") << R"({"BetMultipliers": [1, 2]})";

    LevelData level;
    TriggerPayTableRowByCount magi{3, {"MagiLair", 0}};
    TriggerPayTableRowByCount pick{4, {"PickAnObject", 0}};
    Trigger bonus;
    bonus.changeGameModeTo = GameMode::BonusGame;
    // Both bonus names hang on one rule, so the loader has to go through its rows to find the
    // second file.
    bonus.rule = std::make_shared<TriggerRuleByCountPerGrid>(
        std::vector<TriggerPayTableRowByCount>{pick, magi});
    level.triggers[GameMode::Default] = {bonus};

    BonusGamesManager manager;
    std::vector<std::string> errors;
    manager.loadForLevel(level, dir.string() + "/", 7, errors);
    EXPECT_EQ(manager.getMagiLairData(7).size(), 1u);
    EXPECT_TRUE(manager.getPickAnObjectData(7).empty());  // broken file: built-in values
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("PickAnObject.json: BetMultipliers: the game has five objects"),
              std::string::npos)
        << errors[0];

    // A level whose trigger names MagiLair but has no file keeps the built-in values.
    std::filesystem::remove(dir / "MagiLair.json");
    errors.clear();
    // Level 8 has not been loaded before, so an empty table here cannot be confused with what
    // level 7 kept.
    manager.loadForLevel(level, dir.string() + "/", 8, errors);
    EXPECT_TRUE(manager.getMagiLairData(8).empty());
    // PickAnObject.json is still broken, so an error may remain; it must not be about the missing
    // MagiLair file.
    EXPECT_TRUE(errors.empty() || errors[0].find("MagiLair") == std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
