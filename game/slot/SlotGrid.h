#pragma once

#include <vector>

struct SlotTile;

// The visible logical grid: one column of tile pointers per reel; reels may differ in height.
class SlotGrid {
public:
    void configure(const std::vector<int>* rowCounts);

    int getReelsCount() const { return static_cast<int>(m_reels.size()); }
    int getRowsCountForReel(int reel) const { return static_cast<int>(m_reels[reel].size()); }
    int getMaxRows() const { return m_maxRows; }
    const SlotTile* getSlotTile(int reel, int row) const { return m_reels[reel][row]; }
    void setSlotTile(const SlotTile* tile, int reel, int row) { m_reels[reel][row] = tile; }

private:
    std::vector<std::vector<const SlotTile*>> m_reels;
    int m_maxRows = -1;
};
