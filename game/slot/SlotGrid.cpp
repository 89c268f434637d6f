/*
 * Lays out the flat cell storage for a set of row counts and stamps each layout with a fresh id.
 */
#include "game/slot/SlotGrid.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<std::uint64_t> s_nextShapeId{1};
}

void SlotGrid::configure(const std::vector<int>* rowCounts) {
    m_shapeId = s_nextShapeId.fetch_add(1, std::memory_order_relaxed);
    m_cells.clear();
    m_reelStart.clear();
    m_rowCounts.clear();
    m_maxRows = -1;
    if (rowCounts == nullptr) {
        return;
    }
    // Row counts 3, 4, 3 give starts 0, 3, 7 and 10 cells.
    int start = 0;
    for (int rows : *rowCounts) {
        m_reelStart.push_back(start);
        m_rowCounts.push_back(rows);
        start += rows;
        m_maxRows = std::max(m_maxRows, rows);
    }
    m_cells.assign(start, nullptr);
}
