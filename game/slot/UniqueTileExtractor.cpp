#include "game/slot/UniqueTileExtractor.h"

#include <algorithm>
#include <array>
#include <bit>

#include "game/slot/TileMask.h"

std::vector<const SlotTile*> UniqueTileExtractor::extractUniqueTiles(const SlotGrid& grid) {
    std::vector<const SlotTile*> tiles;
    extractUniqueTiles(grid, tiles);
    return tiles;
}

namespace {

void extractBySorting(const SlotGrid& grid, std::vector<const SlotTile*>& out) {
    out.clear();
    for (const SlotTile* tile : grid.flatCells()) {
        if (tile != nullptr && !tile->extraFlags.ruby &&
            std::find(out.begin(), out.end(), tile) == out.end()) {
            out.insert(std::upper_bound(out.begin(), out.end(), tile, std::less<const SlotTile*>()),
                       tile);
        }
    }
}

}  // namespace

void UniqueTileExtractor::extractUniqueTiles(const SlotGrid& grid,
                                             std::vector<const SlotTile*>& out) {
    // Tiles of one mode: a bit per tile index gives the set in level (pointer) order.
    std::uint64_t seen = 0;
    std::array<const SlotTile*, tilemask::kMaxTiles> byIndex;
    for (const SlotTile* tile : grid.flatCells()) {
        if (tile == nullptr || tile->extraFlags.ruby) {
            continue;
        }
        if (!tilemask::fits(tile) ||
            ((seen & tilemask::bit(tile)) && byIndex[tile->indexInMode] != tile)) {
            extractBySorting(grid, out);
            return;
        }
        seen |= tilemask::bit(tile);
        byIndex[tile->indexInMode] = tile;
    }
    out.clear();
    while (seen != 0) {
        const int index = std::countr_zero(seen);
        out.push_back(byIndex[index]);
        seen &= seen - 1;
    }
    // Indices follow level order within a mode, which is pointer order; a grid mixing modes
    // (only built by hand) is put in pointer order here.
    if (!std::is_sorted(out.begin(), out.end(), std::less<const SlotTile*>())) {
        extractBySorting(grid, out);
    }
}
