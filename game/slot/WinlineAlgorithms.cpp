#include "game/slot/WinlineAlgorithms.h"

namespace {

// Walks the winline from `first` by `direction`, stopping at the first non-matching cell.
int matchConsecutive(const SlotTile* tile, const SlotGrid& grid, const Winline& winline,
                     std::vector<TilePosition>& positions, int first, int direction) {
    positions.clear();
    bool realTileSeen = false;
    const int length = static_cast<int>(winline.size());
    for (int reel = first; reel >= 0 && reel < length; reel += direction) {
        const SlotTile* cell = grid.getSlotTile(reel, winline[reel]);
        if (!cellMatches(cell, tile)) {
            break;
        }
        realTileSeen = realTileSeen || cell == tile;
        positions.push_back({reel, winline[reel]});
    }
    return realTileSeen ? static_cast<int>(positions.size()) : 0;
}

}  // namespace

int LeftToRightAlgorithm::match(const SlotTile* tile, const SlotGrid& grid, const Winline& winline,
                                std::vector<TilePosition>& positions) const {
    return matchConsecutive(tile, grid, winline, positions, 0, +1);
}

int RightToLeftAlgorithm::match(const SlotTile* tile, const SlotGrid& grid, const Winline& winline,
                                std::vector<TilePosition>& positions) const {
    return matchConsecutive(tile, grid, winline, positions, static_cast<int>(winline.size()) - 1,
                            -1);
}

int NonConsecutiveAlgorithm::match(const SlotTile* tile, const SlotGrid& grid,
                                   const Winline& winline,
                                   std::vector<TilePosition>& positions) const {
    positions.clear();
    bool realTileSeen = false;
    for (int reel = 0; reel < static_cast<int>(winline.size()); ++reel) {
        const SlotTile* cell = grid.getSlotTile(reel, winline[reel]);
        if (cellMatches(cell, tile)) {
            realTileSeen = realTileSeen || cell == tile;
            positions.push_back({reel, winline[reel]});
        }
    }
    return realTileSeen ? static_cast<int>(positions.size()) : 0;
}

int AllDirectionsAlgorithm::match(const SlotTile*, const SlotGrid&, const Winline&,
                                  std::vector<TilePosition>& positions) const {
    positions.clear();
    return 0;
}

int ScatterAlgorithm::match(const SlotTile* tile, const SlotGrid& grid,
                            std::vector<TilePosition>& positions) const {
    positions.clear();
    for (int reel = 0; reel < grid.getReelsCount(); ++reel) {
        for (int row = 0; row < grid.getRowsCountForReel(reel); ++row) {
            if (grid.getSlotTile(reel, row) == tile) {
                positions.push_back({reel, row});
            }
        }
    }
    return static_cast<int>(positions.size());
}
