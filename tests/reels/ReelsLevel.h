/*
 * Loads a packaged level from the source tree and connects it to the slot engine, with no reels or
 * scene. SlotLevel reads the config text, lets a test edit it, loads it into the level manager and
 * then hands the level data to the game modes that the spinner works from. Check `loaded` before
 * spinning.
 */
#pragma once

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "game/slot/DiscardingOutcomeStorage.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/Spinner.h"

namespace reels_test {

// A file that cannot be opened gives an empty string, not an error.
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
    // `editLevel` may change the LevelConfig.json text before it is read.
    SlotLevel(engine::EventDispatcher& dispatcher, int level,
              const std::function<void(std::string&)>& editLevel = {})
        : modes(dispatcher), spinner(modes, outcome) {
        std::string text = readText(levelDir(level) + "/LevelConfig.json");
        if (editLevel) {
            editLevel(text);
        }
        loaded = levels.load(text, level);
        // After a failed load the modes receive no level data.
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

    // The order matters: the spinner is built from `modes` and `outcome`, and the level data given
    // to `modes` belongs to `levels`, so `levels` is destroyed last.
    LevelManager levels;
    DiscardingOutcomeStorage outcome;
    GameModeManager modes;
    Spinner spinner;
    bool loaded = false;
};

}  // namespace reels_test
