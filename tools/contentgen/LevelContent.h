#pragma once

#include <set>
#include <string>
#include <vector>

class WinAnimationsManager;

namespace contentgen {

// A picture of the level's reel sheet: a symbol frame ("7_item.png", "4_item_3.png" for a
// stack of 3, "10_item_x2.png" for a multiplier of 2) or a reel background.
struct LevelFrame {
    std::string name;
    std::string tileName;  // empty for a reel background
    int height = 1;        // cells a stacked symbol covers
    int multiplier = 0;    // the lettered multiplier, 0 for none
};

// A skeleton the level's assets name, with every animation the reels ask it for.
struct LevelSkeleton {
    enum class Kind { Tile, Multiplier, Expansion, Tension };
    std::string name;
    Kind kind = Kind::Tile;
    std::string tileName;  // the symbol it animates (empty for the tension frame)
    int rows = 3;          // rows of the tallest reel (expansion and tension sizes)
    std::set<std::string> animations;
};

struct LevelSound {
    std::string name;
    bool music = false;  // a reel-spin track: a loop of whole bars
};

// Everything a packaged level's files name that the generator must draw or synthesise.
struct LevelContent {
    std::string level;  // folder name, e.g. "level0"
    int maxRows = 1;    // rows of the tallest reel in any mode
    std::vector<LevelFrame> frames;
    std::vector<std::string> reelBackgrounds;
    // The scene backdrops GridLayer.json shows behind the reels and the HUD (its nodes named
    // "levelBackground"), drawn wider than the design so every screen shape is covered.
    std::vector<std::string> backdrops;
    std::vector<LevelSkeleton> skeletons;
    std::vector<LevelSound> sounds;
    std::vector<std::string> levelFiles;  // the level's own JSON files, copied beside its art
};

// Reads LevelConfig.json and LevelAssetsConfig.json of `levelDir` with the game's own readers,
// so a file the game would refuse fails the build the same way. Errors name the file, the
// JSON path and the value; false when either file cannot be used.
bool readLevelContent(const std::string& levelDir, const WinAnimationsManager& winAnimations,
                      LevelContent& out, std::vector<std::string>& errors);

// The animation names the reels play on a skeleton of this kind: "loop"/"start" with the
// stack postfix ("_3"), the multiplier's "loop_x2", the tension frame's "loop_<rows>".
std::set<std::string> animationsFor(LevelSkeleton::Kind kind, const std::set<int>& stackHeights,
                                    const std::set<int>& multipliers,
                                    const std::set<int>& rowCounts);

}  // namespace contentgen
