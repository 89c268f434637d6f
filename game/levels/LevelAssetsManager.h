#pragma once

#include <map>
#include <string>

#include "engine/json/ConfigReader.h"
#include "game/levels/LevelAssetsData.h"
#include "game/levels/LevelAssetsParser.h"

class LevelManager;
class WinAnimationsManager;

// Keeps one LevelAssetsData per level index. A level assets file with any error is refused
// whole: the index keeps whatever it held before and the level must not be offered.
// Borrows both managers; they must outlive this one.
class LevelAssetsManager {
public:
    static constexpr const char* FILE_NAME = "LevelAssetsConfig.json";

    LevelAssetsManager(const LevelManager& levelManager,
                       const WinAnimationsManager& winAnimationsManager);

    // Parses `jsonText` and stores it under `levelId`. Errors and warnings go to `report`
    // (which names the file); false when the text cannot be used.
    bool load(const std::string& jsonText, int levelId, engine::json::ConfigReport& report);
    // Convenience for callers that only log: the report goes to stderr, named by `fileName`.
    bool load(const std::string& jsonText, int levelId, const std::string& fileName = FILE_NAME);

    bool hasLevelAssetsData(int levelId) const { return m_levels.count(levelId) != 0; }
    // The stored data; for a level that was never loaded, an empty default (no views, no
    // sounds, teaser 2.0), so a caller's slip shows nothing rather than crashing.
    const LevelAssetsData& getLevelAssetsData(int levelId) const;
    void clear() { m_levels.clear(); }
    // Forgets one level (its definition was refused, so it cannot be played).
    void remove(int levelId) { m_levels.erase(levelId); }

private:
    std::map<int, LevelAssetsData> m_levels;
    LevelAssetsParser m_parser;
    const WinAnimationsManager& m_winAnimationsManager;
};
