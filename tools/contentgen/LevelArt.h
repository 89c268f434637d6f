#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/contentgen/LevelContent.h"

class WinAnimationsManager;

namespace contentgen {

// What was written for one level below "levels/<level>/", for the manifest.
struct WrittenLevel {
    struct Sound {
        std::string name;
        bool music = false;
        double seconds = 0;
    };
    struct Skeleton {
        std::string name;
        std::vector<std::string> animations;
    };
    std::string level;
    std::vector<std::string> pictures;  // file names in gfx/<class>/
    std::string sheet;                  // the reel sheet's plist in gfx/<class>/
    std::vector<std::string> sheetFrames;
    std::vector<Skeleton> skeletons;
    std::vector<Sound> sounds;       // files sfx/<name>.wav
    std::vector<std::string> files;  // the level's JSON files copied beside its art
};

// The sheet of symbols and reel backgrounds every level's folder holds; the reels load it
// from the level's picture folder before they ask for "%d_item.png" frames.
constexpr const char* LEVEL_SHEET = "LevelTiles.plist";

// Writes, below `root`/levels/<level>/: gfx/<class>/ the reel sheet (symbols, stacks,
// multipliers, reel backgrounds), each reel background as a picture of its own, every named
// skeleton (.json, .atlas, page); sfx/ every named sound; and copies the level's JSON files.
// Counts pictures and sounds into the totals; failures go to `errors`.
WrittenLevel writeLevelContent(const std::filesystem::path& root, const LevelContent& level,
                               int cellSize, std::size_t& pictures, std::size_t& sounds,
                               std::vector<std::string>& errors);

// The sheets of the win borders the catalogue defines, "win_border/<name>.plist" in every
// class folder, frames "<name>_l_<n>.png" and "<name>_c_<n>.png" of one cell each.
// Returns the plist names written.
std::vector<std::string> writeWinBorderSheets(const std::filesystem::path& root,
                                              const WinAnimationsManager& winAnimations,
                                              int cellSize, std::size_t& pictures,
                                              std::vector<std::string>& errors);

}  // namespace contentgen
