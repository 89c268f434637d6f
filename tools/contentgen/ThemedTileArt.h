#pragma once

#include <string>

#include "tools/contentgen/Painter.h"

namespace contentgen {

// The symbols of the themed machines (the wizard's lair, the gem mine, the tomb): card ranks
// lettered on coloured badges, gems, and one drawing per themed object. Returns false for a
// name it has no art for, so the caller can fall back.
bool drawThemedTile(Painter& p, const std::string& tileName, double size);

}  // namespace contentgen
