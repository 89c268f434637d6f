#pragma once

#include <vector>

#include "game/slot/LevelData.h"
#include "game/slot/SlotGrid.h"

class UniqueTileExtractor {
public:
    // The distinct non-ruby tiles on the grid, ordered by pointer (which is level order).
    static std::vector<const SlotTile*> extractUniqueTiles(const SlotGrid& grid);
    // The same into a caller-owned vector, so a spin does not allocate.
    static void extractUniqueTiles(const SlotGrid& grid, std::vector<const SlotTile*>& out);
};
