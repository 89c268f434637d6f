#pragma once

#include <vector>

#include "game/slot/WinData.h"

// Keeps the position lists of wins a spin has finished with, so the next spin's wins take
// over their memory: a spin allocates nothing once a few wins have been seen.
class WinDataRecycler {
public:
    // Empties `wins`, keeping the memory of their position lists.
    void recycle(std::vector<WinData>& wins) {
        for (WinData& win : wins) {
            if (win.positions.capacity() != 0) {
                m_spare.push_back(std::move(win.positions));
            }
        }
        wins.clear();
    }
    // A new default win at the back of `wins`, its (empty) position list reusing spare memory.
    WinData& append(std::vector<WinData>& wins) {
        WinData& win = wins.emplace_back();
        if (!m_spare.empty()) {
            win.positions = std::move(m_spare.back());
            win.positions.clear();
            m_spare.pop_back();
        }
        return win;
    }

private:
    std::vector<std::vector<TilePosition>> m_spare;
};
