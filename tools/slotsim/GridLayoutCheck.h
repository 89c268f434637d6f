#pragma once

#include <ostream>
#include <string>

struct LevelData;

namespace slotsim {

// The level's grid layout "GridLayer.json" (the reel area the in-level scene is built on),
// checked as the game reads it: the layout file itself (format, kinds, values), a node named
// "slotgrid", one child "reelRect<N>" of it with a size for every reel any mode of `level` has,
// and in each the sprite "reel_bg". Every problem is printed with the file, JSON path and value.
// A folder without the file is a definition only (as simulations use): a warning, unless it
// also holds the level's assets configuration, which makes it a game level that cannot open.
// Returns the number of errors.
int checkGridLayout(const std::string& levelDir, const LevelData& level, std::ostream& out);

}  // namespace slotsim
