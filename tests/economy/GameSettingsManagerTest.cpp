/*
 * Pins down the economy's rules with worked numbers: which bets a star level allows, what
 * experience a bet earns and how much a star needs. Settings reach the manager as JSON text, as
 * ready-made data or as a file path, and the answers are then asked for by star level. The limit
 * tests push ladders up to the largest int, and the error tests check that refused text is
 * reported by path and value while the previous economy stays in force. The last file test holds
 * the packaged settings to the minimum a playable game needs.
 */
#include "game/economy/GameSettingsManager.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The ladder of the worked examples: [100, 200, 500, 1000] + 500 per rung, [3, 4, 4, 5] + 1
// every 2 star levels.
std::string settingsText(const std::string& validBets = "[100, 200, 500, 1000]",
                         const std::string& allowed = "[3, 4, 4, 5]",
                         const std::string& simulation = R"({"SimulationSpinCount": 5000000000,
            "SimulationBetAmount": 100, "IsAutoMaxBetOn": true, "RunsTo0": 3})") {
    // The three arguments are pasted in as raw JSON, so a caller can break one part and leave the
    // rest valid.
    return R"({"StartCredits": 10000000000, "StartingStars": 1, "StartingXp": 12.5,
        "ValidBets": {"InitialList": )" +
           validBets + R"(, "BetSequenceIncrement": 500},
        "AllowedBetsCount": {"InitialList": )" +
           allowed + R"(, "BetIncrementAfterLevels": 2},
        "SimulationSettings": )" +
           simulation + "}";
}

class GameSettingsTest : public ::testing::Test {
protected:
    // Built on the default data first and then overwritten by the load, so a failed load would
    // show up as default values in the tests.
    GameSettingsTest() : manager(GameSettingsData{}, SimulationSettings{}) {
        engine::json::ConfigReport report("GameSettings.json");
        EXPECT_TRUE(manager.loadFromText(settingsText(), report)) << report.toString();
    }
    GameSettingsManager manager;
};

// 10,000,000,000 credits and 5,000,000,000 spins both exceed 32 bits, so a narrowed read would
// change them.
TEST_F(GameSettingsTest, ReadsEveryValueIncludingSixtyFourBitOnes) {
    EXPECT_EQ(manager.getStartingCredits(), 10000000000LL);
    EXPECT_EQ(manager.getStartingStars(), 1);
    EXPECT_FLOAT_EQ(manager.getStartingXp(), 12.5f);
    EXPECT_EQ(manager.getSimulationSpinCount(), 5000000000LL);
    EXPECT_EQ(manager.getSimulationBetAmount(), 100);
    EXPECT_TRUE(manager.getIsAutoMaxBetOn());
    EXPECT_EQ(manager.getRunsTo0CoinsCount(), 3);
    // The text has no key for this one; 1.5 is what the manager uses without it.
    EXPECT_FLOAT_EQ(manager.getMaxBetCoeff(), 1.5f);
}

// Past the four listed counts the last one, 5, goes on growing by one every two levels, starting
// at once: stars 4 and 5 get 6 rungs and star 6 gets 7. Past the listed bets each rung adds 500,
// so the sixth rung at star 4 is 1000 + 500 + 500 = 2000.
TEST_F(GameSettingsTest, LadderGrowsWithStarLevel) {
    EXPECT_EQ(manager.getValidBetsForPlayerStarLevel(0), (std::vector<int>{100, 200, 500}));
    EXPECT_EQ(manager.getValidBetsForPlayerStarLevel(3),
              (std::vector<int>{100, 200, 500, 1000, 1500}));
    EXPECT_EQ(manager.getValidBetCountForLevel(4), 6);
    EXPECT_EQ(manager.getMaxBetForStars(4), 2000);
    EXPECT_EQ(manager.getValidBetCountForLevel(5), 6);
    EXPECT_EQ(manager.getValidBetCountForLevel(6), 7);
    // Asking again, and for another level in between, gives the same lists.
    EXPECT_EQ(manager.getValidBetsForPlayerStarLevel(0), (std::vector<int>{100, 200, 500}));
    // A negative star level is treated as star 0.
    EXPECT_EQ(manager.getValidBetCountForLevel(-3), 3);
}

TEST_F(GameSettingsTest, StartingBetIsTheHighestAllowedAtTheStartingStars) {
    EXPECT_EQ(manager.getStartingBetIndex(), 3);  // star 1 allows four bets
}

// The bet passed in need not be a rung: below 501 the answer is 500. Zero means that no lower rung
// exists.
TEST_F(GameSettingsTest, MaxBetBelowIsStrictlySmaller) {
    EXPECT_EQ(manager.getMaxBetBelow(500, 0), 200);
    EXPECT_EQ(manager.getMaxBetBelow(501, 0), 500);
    EXPECT_EQ(manager.getMaxBetBelow(100, 0), 0);
}

// A spin earns one point per whole 5,000 of the bet, so 4,999 earns nothing and 10,000 earns 2; a
// ruby is worth 300 such spins. Star 0 needs 7,200 although its highest bet here, 500, earns
// nothing.
TEST_F(GameSettingsTest, ExperienceRules) {
    EXPECT_FLOAT_EQ(manager.getXpPerSpin(4999), 0.0f);
    EXPECT_FLOAT_EQ(manager.getXpPerSpin(10000), 2.0f);
    EXPECT_FLOAT_EQ(manager.getXpPerRuby(10000), 600.0f);
    EXPECT_FLOAT_EQ(manager.getXpLimitForStar(0), 7200.0f);
}

TEST(GameSettingsLimits, FactorSwitchesAtStarTen) {
    // A ladder whose rungs earn experience, so the limits are not zero.
    GameSettingsData data;
    data.validBets = {10000};
    data.betSequenceIncrement = 10000;
    data.allowedBetsCount = {1};
    data.betIncrementAfterLevels = 1;
    GameSettingsManager manager(data, {});
    // Star 9: 10 rungs, max 100,000 -> 20 xp per spin -> 6000 per ruby; factor 16.8.
    EXPECT_FLOAT_EQ(manager.getXpLimitForStar(9), 6000.0f * 16.8f);
    // Star 10: max 110,000 -> 22 -> 6600 per ruby; factor 40.
    EXPECT_FLOAT_EQ(manager.getXpLimitForStar(10), 6600.0f * 40.0f);
    // Star 1: 2 rungs, max 20,000 -> 4 xp per spin -> 1200 per ruby; factor 7.2.
    EXPECT_FLOAT_EQ(manager.getXpLimitForStar(1), 1200.0f * 7.2f);
}

// Star 10 would allow 11 rungs, but the third would be 2,200,000,000, above the int limit of
// 2,147,483,647, so the ladder ends after two.
TEST(GameSettingsLimits, LadderStopsBeforeABetWouldOverflow) {
    GameSettingsData data;
    data.validBets = {1000000000};
    data.betSequenceIncrement = 600000000;
    data.allowedBetsCount = {1};
    data.betIncrementAfterLevels = 1;
    GameSettingsManager manager(data, {});
    EXPECT_EQ(manager.getValidBetsForPlayerStarLevel(10),
              (std::vector<int>{1000000000, 1600000000}));
}

TEST(GameSettingsErrors, EachProblemNamesItsPathAndValue) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Most entries spoil one value of otherwise valid settings; the last is JSON cut off in the
    // middle. The expected text starts with the file name given to the report, followed by the
    // path of the value, with list positions counted from 0.
    const Case cases[] = {
        {settingsText("[100, 50]"),
         "GameSettings.json: ValidBets.InitialList[1]: bets must rise along the ladder, found 50 "
         "after 100"},
        {settingsText("[]"),
         "GameSettings.json: ValidBets.InitialList: the bet ladder needs at least one bet"},
        {settingsText("[100, \"x\"]"),
         "GameSettings.json: ValidBets.InitialList[1]: expected an integer, found \"x\""},
        {settingsText("[100]", "[0]"),
         "GameSettings.json: AllowedBetsCount.InitialList[0]: every star level needs at least one "
         "bet, found 0"},
        {settingsText("[100]", "[1]", R"({"SimulationSpinCount": 1, "SimulationBetAmount": 1,
            "IsAutoMaxBetOn": 1, "RunsTo0": 0})"),
         "GameSettings.json: SimulationSettings.IsAutoMaxBetOn: expected true or false, found 1"},
        {settingsText("[100]", "[1]", R"({"SimulationSpinCount": 1.5, "SimulationBetAmount": 1,
            "IsAutoMaxBetOn": true, "RunsTo0": 0})"),
         "GameSettings.json: SimulationSettings.SimulationSpinCount: expected a 64-bit integer, "
         "found 1.5"},
        {settingsText("[100]", "[1]", R"({"SimulationSpinCount": 1, "SimulationBetAmount": 1,
            "IsAutoMaxBetOn": true})"),
         "GameSettings.json: SimulationSettings.RunsTo0: required key is missing; add \"RunsTo0\" "
         "with an integer"},
        {"{\"StartCredits\": ", "GameSettings.json: invalid JSON"},
    };
    for (const Case& c : cases) {
        GameSettingsManager manager(GameSettingsData{}, SimulationSettings{});
        engine::json::ConfigReport report("GameSettings.json");
        EXPECT_FALSE(manager.loadFromText(c.text, report));
        ASSERT_FALSE(report.errors().empty()) << c.expected;
        // Just the beginning is compared, so a message may go on after the expected part, as the
        // JSON parser's may.
        EXPECT_EQ(report.errors()[0].toString().substr(0, c.expected.size()), c.expected);
        // A refused file leaves the manager as it was.
        EXPECT_EQ(manager.getValidBetsForPlayerStarLevel(0), std::vector<int>{100});
    }
}

TEST(GameSettingsFile, MissingFileIsReportedAndTheStandInEconomyStaysUsable) {
    GameSettingsManager manager("/nonexistent/data/GameSettings.json");
    EXPECT_FALSE(manager.isLoaded());
    ASSERT_FALSE(manager.getReport().ok());
    EXPECT_NE(manager.getReport().toString().find("/nonexistent/data/GameSettings.json"),
              std::string::npos);
    // The default data has one bet of 100 at star 0 and gains a rung of 100 per star, which makes
    // 800 at star 7.
    EXPECT_EQ(manager.getMaxBetForStars(7), 100 + 7 * 100);
}

// A change to the packaged numbers must keep these conditions: the lowest bet earns experience,
// each star can be reached and the highest bet does not fall as stars rise.
TEST(GameSettingsFile, PackagedSettingsLoadAndEarnExperienceFromTheFirstBet) {
    GameSettingsManager manager(std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json");
    ASSERT_TRUE(manager.isLoaded()) << manager.getReport().toString();
    EXPECT_TRUE(manager.getReport().warnings().empty()) << manager.getReport().toString();
    EXPECT_GT(manager.getXpPerSpin(manager.getValidBetsForPlayerStarLevel(0).front()), 0.0f);
    // A new player can afford at least 50 spins at the highest bet of star 0.
    EXPECT_GE(manager.getStartingCredits() / manager.getMaxBetForStars(0), 50);
    // Starts at 1 because each star is also compared with the one before it.
    for (int star = 1; star < 60; ++star) {
        EXPECT_GT(manager.getXpLimitForStar(star), 0.0f) << star;
        EXPECT_GE(manager.getMaxBetForStars(star), manager.getMaxBetForStars(star - 1));
    }
    EXPECT_GT(manager.getSimulationSpinCount(), 0);
}

}  // namespace

namespace {

// The maximum bet is worked out without building the ladder; it must be the ladder's last rung
// at every star level, up to the rung cap and the int limit.
TEST(GameSettingsLimits, MaxBetIsTheLastRungOfTheLadderAtEveryStarLevel) {
    struct Case {
        const char* name;
        std::vector<int> bets;
        int increment;
        std::vector<int> allowed;
        int levelsPerRung;
    };
    // The int limit cases differ in how they end: 2147483547 + 4 x 25 is exactly 2147483647, so
    // that rung is still allowed, while 5 + 2147483647 does not fit and leaves a ladder of one
    // bet. In the last case the allowed count rises by one per star from 9990, so stars 9, 10 and
    // 11 ask for 9999, 10000 and 10001 rungs.
    const Case cases[] = {
        {"worked example", {100, 200, 500, 1000}, 500, {3, 4, 4, 5}, 2},
        {"ladder longer than any star allows", {10, 20, 30, 40, 50, 60}, 10, {1, 2, 3}, 5},
        {"one rung per star", {1}, 1, {1}, 1},
        {"reaches the int limit", {1000000000}, 600000000, {1}, 1},
        {"lands exactly on the int limit", {2147483547}, 25, {1, 2}, 1},
        {"steps as large as an int", {5}, 2147483647, {1}, 3},
        {"rung cap", {100}, 100, {9990}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSettingsData data;
        data.validBets = c.bets;
        data.betSequenceIncrement = c.increment;
        data.allowedBetsCount = c.allowed;
        data.betIncrementAfterLevels = c.levelsPerRung;
        const GameSettingsManager manager(data, {});
        // Close together at first, where the listed counts give way to the growing ones, then far
        // apart to reach the limits.
        for (int star : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 15, 40, 99, 100, 1000, 20000}) {
            const std::vector<int> ladder = manager.getValidBetsForPlayerStarLevel(star);
            // Has to stop the test, as back() on an empty ladder is undefined.
            ASSERT_FALSE(ladder.empty());
            EXPECT_EQ(manager.getMaxBetForStars(star), ladder.back()) << "star " << star;
        }
    }
}

}  // namespace
