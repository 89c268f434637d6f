#include "game/slot/UniqueTileExtractor.h"

#include <algorithm>

std::vector<const SlotTile*> UniqueTileExtractor::extractUniqueTiles(const SlotGrid& grid) {
    std::vector<const SlotTile*> tiles;
    extractUniqueTiles(grid, tiles);
    return tiles;
}

void UniqueTileExtractor::extractUniqueTiles(const SlotGrid& grid,
                                             std::vector<const SlotTile*>& out) {
    out.clear();
    for (int reel = 0; reel < grid.getReelsCount(); ++reel) {
        for (int row = 0; row < grid.getRowsCountForReel(reel); ++row) {
            const SlotTile* tile = grid.getSlotTile(reel, row);
            if (tile != nullptr && !tile->extraFlags.ruby) {
                out.push_back(tile);
            }
        }
    }
    std::sort(out.begin(), out.end(), std::less<const SlotTile*>());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}
