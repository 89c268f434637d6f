#pragma once

#include <vector>

#include "engine/base/Geometry.h"

// One reel's geometry in the reel layout's coordinates (y up). The "y" values below are
// measured from the bottom of the reel rectangle, so they are the reel node's own coordinates.
struct SpinlineData {
    int rows = 0;
    float centerX = 0.0f;           // middle of the reel rectangle
    float bottomY = 0.0f;           // bottom of the reel rectangle
    float firstRowY = 0.0f;         // centre of the bottom row
    float aboveTopRowY = 0.0f;      // centre of the cell just above the top row
    engine::Size reelSize;          // the reel rectangle
    std::vector<float> rowOffsets;  // rows + 1 values: firstRowY + 0, 1, ..., rows cells
    engine::Size cellSize;
};
