#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/slot/SlotGrid.h"
#include "game/slot/UniqueTileExtractor.h"
#include "game/slot/WinRules.h"

// The slot evaluation written the plain way, for the differential tests: the win detector's
// fast paths (compiled tables, masks, line walks) must report exactly what it reports.
namespace slottest {

// Tile by tile through the rules' own getWin, one win per winline (the larger), then the
// credit order.
inline std::vector<WinData> referenceWins(const SlotGrid& grid, const Winlines& winlines) {
    std::vector<WinData> collected;
    for (const SlotTile* tile : UniqueTileExtractor::extractUniqueTiles(grid)) {
        if (tile->winRule) {
            for (WinData& win : tile->winRule->getWin(tile, grid, winlines)) {
                collected.push_back(std::move(win));
            }
        }
    }
    std::stable_sort(collected.begin(), collected.end(),
                     [](const WinData& a, const WinData& b) { return a.winlineId > b.winlineId; });
    std::vector<WinData> kept;
    for (WinData& win : collected) {
        if (win.winlineId != -1 && !kept.empty() && kept.back().winlineId == win.winlineId) {
            if (win.credits > kept.back().credits) {
                kept.back() = std::move(win);
            }
            continue;
        }
        kept.push_back(std::move(win));
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const WinData& a, const WinData& b) { return a.credits > b.credits; });
    return kept;
}

// Every field of every win, in order; `where` names the level and grid in a failure.
inline void expectSameWins(const std::vector<WinData>& actual, const std::vector<WinData>& expected,
                           const std::string& where) {
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].tile, expected[i].tile) << where;
        EXPECT_EQ(actual[i].winlineId, expected[i].winlineId) << where;
        EXPECT_EQ(actual[i].credits, expected[i].credits) << where;
        EXPECT_EQ(actual[i].multiplier, expected[i].multiplier) << where;
        EXPECT_EQ(actual[i].matchCount, expected[i].matchCount) << where;
        EXPECT_EQ(actual[i].positions, expected[i].positions) << where;
    }
}

}  // namespace slottest
