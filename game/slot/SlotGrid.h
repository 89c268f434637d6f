#pragma once

#include <cstdint>
#include <vector>

struct SlotTile;

// The visible logical grid: one column of tile pointers per reel; reels may differ in height.
// Cells are stored flat, reel after reel, so evaluation can gather them cheaply.
class SlotGrid {
public:
    void configure(const std::vector<int>* rowCounts);

    int getReelsCount() const { return static_cast<int>(m_reelStart.size()); }
    int getRowsCountForReel(int reel) const { return m_rowCounts[reel]; }
    int getMaxRows() const { return m_maxRows; }
    const SlotTile* getSlotTile(int reel, int row) const {
        return m_cells[m_reelStart[reel] + row];
    }
    void setSlotTile(const SlotTile* tile, int reel, int row) {
        m_cells[m_reelStart[reel] + row] = tile;
    }

    int flatIndex(int reel, int row) const { return m_reelStart[reel] + row; }
    // The cells of one reel, top first, for filling a whole reel at once.
    const SlotTile** reelCells(int reel) { return m_cells.data() + m_reelStart[reel]; }
    const std::vector<const SlotTile*>& flatCells() const { return m_cells; }
    const std::vector<int>& reelStarts() const { return m_reelStart; }
    // Changes with every configure(), so views of the grid's shape know when to rebuild;
    // copies share it with their original, whose shape they have.
    std::uint64_t shapeId() const { return m_shapeId; }

private:
    std::vector<const SlotTile*> m_cells;
    std::vector<int> m_reelStart;
    std::vector<int> m_rowCounts;
    int m_maxRows = -1;
    std::uint64_t m_shapeId = 0;
};
