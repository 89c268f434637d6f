/*
 * Flattens a grid's winlines into index arrays, so scans can read cells by flat index. `gather` is
 * filled first and the other tables derive from it: lines grouped by starting cell and, when the
 * lines share one length, a transposed copy and line bitmasks per place. Nothing is range-checked:
 * `reelStarts` needs an entry for each place of the longest line.
 */
#include "game/slot/LineGeometry.h"

#include <algorithm>

LineGeometry buildLineGeometry(const std::vector<int>& reelStarts, const Winlines& winlines) {
    LineGeometry g;
    for (const Winline& line : winlines) {
        g.stride = std::max(g.stride, line.size());
    }
    g.lengths.resize(winlines.size());
    // Places past a shorter line's end stay 0, which is also a real cell index, so readers must
    // stop at `lengths`.
    g.gather.assign(winlines.size() * g.stride, 0);
    for (std::size_t i = 0; i < winlines.size(); ++i) {
        const Winline& line = winlines[i];
        g.lengths[i] = static_cast<int>(line.size());
        for (std::size_t reel = 0; reel < line.size(); ++reel) {
            // With reelStarts {0, 3, 6}, row 2 on reel 1 is cell 3 + 2 = 5.
            g.gather[i * g.stride + reel] = reelStarts[reel] + line[reel];
        }
    }
    // Lines of one common length are also kept reel by reel, for the masks' fast path.
    g.uniformLength = winlines.empty() ? 0 : static_cast<int>(g.stride);
    for (int length : g.lengths) {
        if (length != g.uniformLength) {
            g.uniformLength = 0;
        }
    }
    // The lines grouped by the cell they start on, lines in ascending order within a group.
    for (std::size_t i = 0; i < winlines.size(); ++i) {
        // An empty line has no starting cell; its slot is only padding, or absent when the stride
        // is 0.
        if (g.lengths[i] > 0 && std::find(g.firstCells.begin(), g.firstCells.end(),
                                          g.gather[i * g.stride]) == g.firstCells.end()) {
            g.firstCells.push_back(g.gather[i * g.stride]);
        }
    }
    for (int cell : g.firstCells) {
        // Lines starting on cells 1, 0, 1 give firstCells {1, 0}, linesByFirstCell {0, 2, 1} and
        // group starts {0, 2, 3}.
        g.firstCellGroupStart.push_back(g.linesByFirstCell.size());
        for (std::size_t i = 0; i < winlines.size(); ++i) {
            if (g.lengths[i] > 0 && g.gather[i * g.stride] == cell) {
                g.linesByFirstCell.push_back(i);
            }
        }
    }
    g.firstCellGroupStart.push_back(g.linesByFirstCell.size());
    g.gatherByReel.assign(g.stride * winlines.size(), 0);
    if (g.uniformLength > 0) {
        for (std::size_t i = 0; i < winlines.size(); ++i) {
            for (std::size_t reel = 0; reel < g.stride; ++reel) {
                g.gatherByReel[reel * winlines.size() + i] = g.gather[i * g.stride + reel];
            }
        }
    }
    // A line's index is its bit in a 64-bit word, so more lines would not fit.
    if (g.uniformLength > 0 && winlines.size() <= 64) {
        for (std::size_t reel = 0; reel < g.stride; ++reel) {
            g.reelCellStart.push_back(g.reelCells.size());
            const std::size_t first = g.reelCells.size();
            for (std::size_t i = 0; i < winlines.size(); ++i) {
                const int cell = g.gather[i * g.stride + reel];
                const auto known =
                    std::find(g.reelCells.begin() + static_cast<std::ptrdiff_t>(first),
                              g.reelCells.end(), cell);
                if (known == g.reelCells.end()) {
                    g.reelCells.push_back(cell);
                    g.reelCellLines.push_back(0);
                }
                // Searched again because push_back may have invalidated `known`.
                const auto at = static_cast<std::size_t>(
                    std::find(g.reelCells.begin() + static_cast<std::ptrdiff_t>(first),
                              g.reelCells.end(), cell) -
                    g.reelCells.begin());
                g.reelCellLines[at] |= std::uint64_t{1} << i;
            }
        }
        g.reelCellStart.push_back(g.reelCells.size());
    }
    return g;
}
