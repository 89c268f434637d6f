#pragma once

#include <map>
#include <string>

#include "engine/json/ConfigReader.h"
#include "game/slot/LevelData.h"
#include "game/slot/LevelParser.h"

// Keeps one LevelData per level index. A level file with any error is refused whole: the
// index keeps whatever it held before.
class LevelManager {
public:
    bool load(const std::string& fileText, int levelIndex, engine::json::ConfigReport& report);
    // Convenience for callers that only log: errors go to stderr, named by `fileName`.
    bool load(const std::string& fileText, int levelIndex,
              const std::string& fileName = "LevelConfig.json");

    bool hasLevelData(int levelIndex) const { return m_levels.count(levelIndex) != 0; }
    // Asking for an index that was never loaded is a caller error (std::out_of_range).
    const LevelData& getLevelData(int levelIndex) const { return m_levels.at(levelIndex); }
    void clear() { m_levels.clear(); }
    std::optional<GameMode> stringToGameMode(const std::string& name) const {
        return m_parser.stringToGameMode(name);
    }

private:
    std::map<int, LevelData> m_levels;
    LevelParser m_parser;
};
