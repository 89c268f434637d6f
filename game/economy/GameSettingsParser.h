#pragma once

#include <rapidjson/document.h>

#include "engine/json/ConfigReader.h"
#include "game/economy/GameSettingsData.h"

// Reads "data/GameSettings.json". Every problem goes to the report with its JSON path and
// value; the result must not be used unless the report is ok.
class GameSettingsParser {
public:
    // Largest "StartCredits" and "StartingStars" accepted: a balance must leave room for
    // wins, and a star level for the level-ups above it.
    static constexpr long long MAX_STARTING_CREDITS = 1'000'000'000'000'000LL;  // 10^15
    static constexpr int MAX_STARTING_STARS = 1'000'000;

    GameSettingsData parseGameSettingsData(const rapidjson::Value& document,
                                           engine::json::ConfigReport& report) const;
    SimulationSettings parseSimulationData(const rapidjson::Value& document,
                                           engine::json::ConfigReport& report) const;

private:
    using JsonNode = engine::json::JsonNode;

    void parseCommonData(const JsonNode& root, GameSettingsData& data) const;
    void parseValidBetsData(const JsonNode& root, GameSettingsData& data) const;
    void parseAllowedBetsCountData(const JsonNode& root, GameSettingsData& data) const;
};
