#pragma once

#include <vector>

#include <rapidjson/document.h>

#include "engine/json/ConfigReader.h"

// Reads a level's bonus prize tables. Problems go to the report with path and value; a table
// with any error is returned empty, so the game plays with its built-in values.
class BonusGamesParser {
public:
    static constexpr int MAGI_LAIR_STAGES = 3;
    static constexpr int MAGI_LAIR_CARDS = 12;
    static constexpr int PICK_AN_OBJECT_OBJECTS = 5;
    // Largest prize multiplier of the bet a card or an object may hold.
    static constexpr int MAX_PRIZE_MULTIPLIER = 100000;

    // {"BonusValues": [[12 cards], ...]}: -1 is a higher-level card, other values prize
    // multipliers of at least 1. The third stage has no stage after it, so no -1 there.
    static std::vector<std::vector<int>> parseMagisLayerData(const rapidjson::Value& document,
                                                             engine::json::ConfigReport& report);
    // {"BetMultipliers": [five numbers]}.
    static std::vector<float> parsePickAnObjectData(const rapidjson::Value& document,
                                                    engine::json::ConfigReport& report);
};
