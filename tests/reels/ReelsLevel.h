#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "game/slot/DiscardingOutcomeStorage.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/Spinner.h"

namespace reels_test {

inline std::string readText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::string levelDir(int level) {
    return std::string(SLOTS_SOURCE_DIR) + "/content/levels/level" + std::to_string(level);
}

// A packaged level under the real slot engine.
struct SlotLevel {
    explicit SlotLevel(engine::EventDispatcher& dispatcher, int level)
        : modes(dispatcher), spinner(modes, outcome) {
        loaded = levels.load(readText(levelDir(level) + "/LevelConfig.json"), level);
        if (loaded) {
            modes.setLevelData(&levels.getLevelData(level));
        }
    }
    // The visible tiles of the last spin, reel by reel.
    std::vector<const SlotTile*> visibleTiles() const {
        std::vector<const SlotTile*> tiles;
        const SlotGrid& grid = spinner.getSlotGrid();
        for (int reel = 0; reel < grid.getReelsCount(); ++reel) {
            for (int row = 0; row < grid.getRowsCountForReel(reel); ++row) {
                tiles.push_back(grid.getSlotTile(reel, row));
            }
        }
        return tiles;
    }

    LevelManager levels;
    DiscardingOutcomeStorage outcome;
    GameModeManager modes;
    Spinner spinner;
    bool loaded = false;
};

}  // namespace reels_test
