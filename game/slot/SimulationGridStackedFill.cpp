#include <algorithm>

#include "game/slot/SimulationGrid.h"

// The strip fill of modes with stacked, single-stacked or multiplier tiles: the same draws in
// the same order as TileGenerator::generateStripTile row by row, with the strip's counters in
// locals (the tiles stored could alias them for the compiler) and a tile drawn whole, one cell
// high, taking no further branch.

void SimulationGrid::fillStackedStrips(const TileGenerator::StripTileDrawer& drawer) {
    if (drawer.drawsByWords()) {
        fillStackedStrips<true>(drawer);
    } else {
        fillStackedStrips<false>(drawer);
    }
}

template <bool ByWords>
void SimulationGrid::fillStackedStrips(const TileGenerator::StripTileDrawer& drawer) {
    const int reels = getReelsCount();
    for (int reel = 0; reel < reels; ++reel) {
        ReelStrip& strip = m_reels[reel];
        strip.clear();
        const int rows = (*m_rowCounts)[reel];
        // Room for one entry per row; only a single-stack's extra copies need more.
        SimulationTile* out = strip.backRoom(static_cast<std::size_t>(std::max(rows, 0)));
        std::size_t entries = 0;
        int cells = 0;
        int notOneCell = 0;
        for (int i = 0; i < rows; ++i) {
            const std::size_t index = ByWords ? drawer.drawIndexByWords() : drawer.drawIndex();
            if (drawer.drawnWhole(index)) {
                out[entries++] = {drawer.tileAt(index), 1, false};
                ++cells;
                continue;
            }
            SimulationTile tile = drawer.completeTile(index);
            if (drawer.singleStack(index)) {
                // A single-stack shows as that many separate one-cell copies.
                const int copies = std::max(tile.height, 0);
                tile.height = 1;
                strip.commitBack(entries, cells, notOneCell);
                entries = 0;
                cells = 0;
                notOneCell = 0;
                out = strip.backRoom(static_cast<std::size_t>(copies + (rows - i - 1)));
                for (int copy = 0; copy < copies; ++copy) {
                    out[entries++] = tile;
                }
                cells += copies;
                continue;
            }
            out[entries++] = tile;
            cells += tile.height;
            notOneCell |= tile.height ^ 1;
        }
        strip.commitBack(entries, cells, notOneCell);
    }
}
