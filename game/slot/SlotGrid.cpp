#include "game/slot/SlotGrid.h"

#include <algorithm>

void SlotGrid::configure(const std::vector<int>* rowCounts) {
    m_cells.clear();
    m_reelStart.clear();
    m_rowCounts.clear();
    m_maxRows = -1;
    if (rowCounts == nullptr) {
        return;
    }
    int start = 0;
    for (int rows : *rowCounts) {
        m_reelStart.push_back(start);
        m_rowCounts.push_back(rows);
        start += rows;
        m_maxRows = std::max(m_maxRows, rows);
    }
    m_cells.assign(start, nullptr);
}
