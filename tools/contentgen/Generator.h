#pragma once

#include <string>
#include <vector>

namespace contentgen {

// A resolution class: its folder name and its scale against the full-size design.
struct ResolutionClass {
    std::string name;  // "HDR", "HD", "SD"
    double scale;
};

const std::vector<ResolutionClass>& resolutionClasses();

struct LevelTile {
    std::string name;  // the tile's "Name", also its picture's file name
    int itemKey = 0;
};

struct LevelTiles {
    std::string level;  // folder name, e.g. "level0"
    std::vector<LevelTile> tiles;
};

struct GeneratorOptions {
    std::string outputDir;               // everything goes below it
    std::vector<std::string> levelDirs;  // folders holding a LevelConfig.json
    // The packaged "data" folder: its JSON files are copied to DIR/data, and the win borders
    // of its WinAnimations.json are drawn. Empty: no data, no borders.
    std::string dataDir;
    int tileSize = 256;  // full-size design units of a symbol
    // A reel cell of the levels' grid layouts: their reel sheets, skeletons and borders.
    int reelCellSize = 200;
};

struct GeneratorResult {
    std::size_t pictures = 0;  // files written, over all resolution classes
    std::size_t sounds = 0;
    std::vector<std::string> errors;  // one line each, naming the file and what was wrong
    bool ok() const { return errors.empty(); }
};

// Reads the tiles of a level's LevelConfig.json; errors name the file and the JSON path.
bool readLevelTiles(const std::string& levelDir, LevelTiles& out, std::vector<std::string>& errors);

// Writes, below outputDir:
//   gfx/<class>/ui/<name>.png, gfx/<class>/tiles/<level>/<TileName>.png for each class,
//   sfx/<sound>.wav, and content-manifest.json listing every file with its size or length.
//   levels/<level>/ for each level with a LevelAssetsConfig.json: its reel sheet, reel
//   backgrounds and skeletons per class, its sounds, and its JSON files (LevelArt.h);
//   gfx/<class>/win_border/<name>.plist for the win borders; data/ copied from dataDir.
// A broken level is reported and skipped; everything else is still written.
GeneratorResult generateContent(const GeneratorOptions& options);

}  // namespace contentgen
