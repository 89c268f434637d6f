#pragma once

#include <string>

#include "tools/contentgen/Painter.h"

namespace contentgen {

// Draws the symbol of a tile into a square of `size` design units. Known fruit-machine names
// and the themed machines' names (ThemedTileArt.h) get their own art; any other name becomes a
// jewelled plate with the name lettered on it, so every level has readable symbols.
void drawTile(Painter& p, const std::string& tileName, double size);

}  // namespace contentgen
