// Settings values no economy can hold are refused at load with the key and the value.
#include <string>

#include <gtest/gtest.h>

#include "game/economy/GameSettingsManager.h"

namespace {

// Pastes four JSON fragments into an otherwise fixed settings text and checks how
// GameSettingsManager treats the result, first through loadFromText and then through a struct
// filled in code. The fragments go in unquoted, so a caller passes raw JSON such as 10 or
// [1,10001]. The other fields stay constant, so a difference between cases comes from the
// fragments. Outcomes of a load are read from the ConfigReport handed to it; the second test has
// no report and asks the manager for its bet ladder directly.
std::string settingsText(const std::string& credits, const std::string& stars,
                         const std::string& validBets, const std::string& allowed) {
    return "{\"StartCredits\":" + credits + ",\"StartingStars\":" + stars +
           ",\"StartingXp\":0,\"ValidBets\":{\"InitialList\":" + validBets +
           ",\"BetSequenceIncrement\":500},\"AllowedBetsCount\":{\"InitialList\":" + allowed +
           ",\"BetIncrementAfterLevels\":2},\"SimulationSettings\":{\"SimulationSpinCount\":10,"
           "\"SimulationBetAmount\":100,\"IsAutoMaxBetOn\":false,\"RunsTo0\":0}}";
}

TEST(HostileSettings, OutOfBoundsValuesAreRefusedWithPathAndValue) {
    struct Case {
        const char* name;
        std::string text;
        const char* path;  // empty: accepted
        const char* value;
    };
    const std::string bets = "[100,200]";
    const Case cases[] = {
        {"credits at the 64-bit limit", settingsText("9223372036854775807", "0", bets, "[1]"),
         "StartCredits", "9223372036854775807"},
        {"credits above 10^15", settingsText("1000000000000001", "0", bets, "[1]"), "StartCredits",
         "1000000000000001"},
        {"stars at the 32-bit limit", settingsText("10", "2147483647", bets, "[1]"),
         "StartingStars", "2147483647"},
        {"bet count at the 32-bit limit", settingsText("10", "0", bets, "[2147483647]"),
         "AllowedBetsCount.InitialList[0]", "2147483647"},
        {"bet count above the ladder limit", settingsText("10", "0", bets, "[1,10001]"),
         "AllowedBetsCount.InitialList[1]", "10001"},
        {"credits at the bound", settingsText("1000000000000000", "0", bets, "[2,10000]"), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSettingsManager manager(GameSettingsData{}, SimulationSettings{});
        engine::json::ConfigReport report("GameSettings.json");
        const bool loaded = manager.loadFromText(c.text, report);
        // Level 1 picks the second entry of [2,10000], so the ladder must hold 10000 bets although
        // ValidBets lists only 100 and 200; the rest have to be generated.
        if (*c.path == '\0') {
            EXPECT_TRUE(loaded) << report.toString();
            EXPECT_EQ(manager.getValidBetsForPlayerStarLevel(1).size(), 10000u);
            continue;
        }
        EXPECT_FALSE(loaded);
        const std::string text = report.toString();
        EXPECT_NE(text.find("GameSettings.json"), std::string::npos) << text;
        EXPECT_NE(text.find(c.path), std::string::npos) << text;
        EXPECT_NE(text.find(c.value), std::string::npos) << text;
    }
}

// The struct reaches the constructor without passing loadFromText, so bounds checked while loading
// text do not help here and the manager has to cap the count itself. Uncapped, level 0 would ask
// for 2147483647 bets.
TEST(HostileSettings, ALadderCountFromDataBuiltInCodeIsCappedBeforeAnyAllocation) {
    GameSettingsData data;
    data.validBets = {100};
    data.allowedBetsCount = {2147483647};
    GameSettingsManager manager(data, SimulationSettings{});
    EXPECT_EQ(manager.getValidBetCountForLevel(0), GameSettingsManager::MAX_BET_COUNT);
    EXPECT_EQ(manager.getValidBetsForPlayerStarLevel(0).size(),
              static_cast<std::size_t>(GameSettingsManager::MAX_BET_COUNT));
}

}  // namespace
