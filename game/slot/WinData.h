#pragma once

#include <cstdint>
#include <vector>

#include "game/slot/SlotTypes.h"

struct SlotTile;

struct WinData {
    std::int64_t credits = 0;  // reward units (tenths of the bet), multiplier applied
    int multiplier = 1;
    const SlotTile* tile = nullptr;
    int winlineId = -1;  // -1 for scatter and precise wins
    std::vector<TilePosition> positions;
    int matchCount = 0;
};

struct ExpandedTile {
    int reel = 0;
    int row = 0;
    bool perCellExpansion = false;
    std::vector<int> rows;  // overwritten rows, top to bottom
};
