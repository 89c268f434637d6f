#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "game/slot/LevelData.h"
#include "game/slot/SlotGrid.h"
#include "game/slot/WinData.h"

struct StickyDisplacement {
    bool wrapped = false;  // the last move bounced off an edge
    int step = 0;          // signed step of the last move
};

struct StickySlotTile {
    const SlotTile* slotTile = nullptr;
    TilePosition position;
    int duration = 0;
    int remainingSpins = 0;
    StickyDisplacement reelDisplacement;
    StickyDisplacement rowDisplacement;
};

// Keeps the sticky tiles of the current mode, writes them into each new grid, ages and moves
// them, and adds new ones from each spin's wins.
class StickyTileProcessor {
public:
    void reset(const std::vector<int>* rowCounts, const std::vector<SlotTile>* tiles);
    void setStickyTilesWithStartParameter(const std::vector<SlotTile>& tiles);
    // Replaces the list with tiles read back from the player's store (no start tiles are
    // placed, nothing is drawn); each entry's tile points into the current mode's tiles.
    void restore(const std::vector<int>* rowCounts, const std::vector<StickySlotTile>& tiles);
    void applyExistingStickies(SlotGrid& grid);
    void updateExistingStickyTiles();
    void replaceGridTilesWithStickies(SlotGrid& grid) const;
    void detectNewStickyTiles(const SlotGrid& grid, const std::vector<WinData>& wins);
    const std::vector<std::shared_ptr<StickySlotTile>>& getStickyDataArray() const {
        return m_stickyTiles;
    }

    // (wrapped, new position) for a move of `step` on 0..count-1, reflecting once at an edge.
    static std::pair<bool, int> getWrappedPosition(int position, int count, int step);

private:
    void removeExpiredStickyTiles();
    void moveStickyTiles();
    void updateDurations();
    int rowsOnReel(int reel) const;

    std::vector<std::shared_ptr<StickySlotTile>> m_stickyTiles;
    const std::vector<int>* m_rowCounts = nullptr;
};
