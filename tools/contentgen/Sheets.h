#pragma once

#include <string>
#include <vector>

#include "tools/contentgen/Painter.h"
#include "tools/contentgen/UiArt.h"

namespace contentgen {

// One frame's place in a sheet, in design units (the padding is outside it).
struct PackedFrame {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Pictures packed into one texture, with a property list naming each frame; the texture file
// sits beside the list and has the same base name.
struct SpriteSheet {
    std::string plist;    // relative to the class folder, e.g. "tiles/level0/tiles.plist"
    std::string texture;  // e.g. "tiles/level0/tiles.png"
    int width = 0;        // design units
    int height = 0;
    std::vector<PackedFrame> frames;
    std::vector<UiPicture> art;  // in the order of `frames`
};

// Packs the frames in rows no wider than `maxWidth`. A frame name given twice is reported
// (naming `owner`) and the first one kept.
SpriteSheet packSheet(const std::string& base, const std::vector<UiPicture>& frames,
                      const std::string& owner, std::vector<std::string>& errors,
                      int maxWidth = 1152, int padding = 8);

void drawSheet(const SpriteSheet& sheet, Painter& painter);

// Format 2 of the sheet property lists, with pixel rectangles of the class's scale.
std::string sheetPlist(const SpriteSheet& sheet, double scale);

}  // namespace contentgen
