#include "game/slot/SlotGrid.h"

#include <algorithm>

void SlotGrid::configure(const std::vector<int>* rowCounts) {
    m_reels.clear();
    m_maxRows = -1;
    if (rowCounts == nullptr) {
        return;
    }
    m_reels.resize(rowCounts->size());
    for (std::size_t reel = 0; reel < rowCounts->size(); ++reel) {
        m_reels[reel].assign((*rowCounts)[reel], nullptr);
        m_maxRows = std::max(m_maxRows, (*rowCounts)[reel]);
    }
}
