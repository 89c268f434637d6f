#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/json/ConfigReader.h"
#include "game/slot/LevelData.h"

// The bonus prize tables of each level, by level index. A level without a table plays with
// the game's built-in values (an empty list here).
class BonusGamesManager {
public:
    // Parse and store a level's table, replacing what it had. A file with any error is
    // reported and leaves the level as it was.
    bool loadMagisLayer(const std::string& fileText, int level, engine::json::ConfigReport& report);
    bool loadPickAnObjectLayer(const std::string& fileText, int level,
                               engine::json::ConfigReport& report);

    // For a selected level: every bonus game a trigger into "BonusGame" names (by-count rules,
    // every row) is read from levelDirectory + name + ".json" when that file exists.
    // Problems are appended to `errors`, one line each.
    void loadForLevel(const LevelData& levelData, const std::string& levelDirectory, int level,
                      std::vector<std::string>& errors);

    std::vector<std::vector<int>> getMagiLairData(int level) const;
    std::vector<float> getPickAnObjectData(int level) const;
    int getMagiLairDataSize() const { return static_cast<int>(m_magiLairData.size()); }
    int getPickAnObjectSize() const { return static_cast<int>(m_pickAnObjectData.size()); }
    void clear();

    static const std::string MAGI_LAIR;
    static const std::string PICK_AN_OBJECT;

private:
    std::map<int, std::vector<std::vector<int>>> m_magiLairData;
    std::map<int, std::vector<float>> m_pickAnObjectData;
};
