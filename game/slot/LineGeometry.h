#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/slot/SlotTypes.h"

using Winline = std::vector<int>;
using Winlines = std::vector<Winline>;

// Where each winline's cells lie among a grid's flat cells (reel after reel), and the lines
// grouped by the cell they start on. Depends only on the grid's rows per reel and the lines,
// so a mode's is made once when the level loads; plain data.
struct LineGeometry {
    std::vector<int> lengths;       // cells of each line
    std::vector<int> gather;        // flat cell index of every line cell, `stride` per line
    std::size_t stride = 0;         // the longest line's length
    int uniformLength = 0;          // every line's length, 0 when they differ
    std::vector<int> gatherByReel;  // `gather` transposed, reel after reel (uniform lengths)
    std::vector<int> firstCells;    // distinct cells lines start on, in line order
    std::vector<std::size_t> firstCellGroupStart;  // per first cell, then the end
    std::vector<std::size_t> linesByFirstCell;     // lines grouped by first cell, ascending
    // Lines of one length and at most 64 of them: per place on a line (reel), the cells the
    // lines have there and, for each such cell, the lines through it as bits of line
    // indices. Cells of place p are reelCells[reelCellStart[p] .. reelCellStart[p + 1]).
    // Empty otherwise.
    std::vector<std::size_t> reelCellStart;
    std::vector<int> reelCells;
    std::vector<std::uint64_t> reelCellLines;
};

// `reelStarts` are the flat index of each reel's top cell (SlotGrid::reelStarts()).
LineGeometry buildLineGeometry(const std::vector<int>& reelStarts, const Winlines& winlines);
