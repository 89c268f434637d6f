#pragma once

#include <string>

#include "tools/contentgen/Painter.h"

namespace contentgen {

// Width of a machine's scene backdrop in design points: wider than the 2048-point design so
// that the widest screens (up to about 2.4 : 1 at the fixed 1152-point height) stay covered.
constexpr int LEVEL_BACKDROP_WIDTH = 2800;
constexpr int LEVEL_BACKDROP_HEIGHT = 1152;

// The backdrop behind a machine's reels and HUD, themed by the picture's name prefix
// ("fruit_", "lair_", "mine_", "tomb_"; anything else gets a plain casino night). Fixed seeds:
// every build draws the same picture.
void drawLevelBackdrop(Painter& p, const std::string& name, double w, double h);

}  // namespace contentgen
