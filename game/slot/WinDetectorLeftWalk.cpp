// The fast variant of the line-win collection, chosen once per mode by its compiled table
// (CompiledMode::LineWalk::LeftByFirstCell): modes whose only line rules are left-anchored
// with one shared run length. Same wins as WinDetector::collectLineWins, found by first cell.
#include <bit>

#include "game/slot/WinDetector.h"
#include "game/slot/WinRules.h"

void WinDetector::appendLeftWinsByFirstCell(std::uint64_t reachingLeftTiles,
                                            const Winlines& winlines) {
    if (reachingLeftTiles == 0) {
        return;
    }
    const WinRuleByCountPerWinline* const* lineRules = m_mode->lineRules.data();
    const SlotTile* const modeTiles = m_modeTiles;
    // A left-anchored tile that is not wild can only win on lines whose first cell holds it,
    // so the lines are walked by first cell: most first cells hold no tile that reaches far
    // enough, and all their lines are passed over at once. Each line is still looked at once,
    // with its candidates in index order, so the collected wins sort into the same result.
    const std::vector<int>& firstCells = m_lineCells.firstCells();
    for (std::size_t group = 0; group < firstCells.size(); ++group) {
        const int cell = firstCells[group];
        const bool wildStart = m_lineScan.cellIsWild(cell);
        if (!wildStart && (m_lineScan.cellBit(cell) & reachingLeftTiles) == 0) {
            continue;
        }
        const auto [first, last] = m_lineCells.linesStartingAt(group);
        for (const std::size_t* line = first; line != last; ++line) {
            std::uint64_t candidates = wildStart
                                           ? m_lineScan.leftAnchorMaskOf(*line) & reachingLeftTiles
                                           : m_lineScan.cellBit(cell) & reachingLeftTiles;
            if (candidates != 0) {
                candidates &= m_lineScan.leftRunMask(*line);
            }
            if (candidates == 0) {
                continue;
            }
            const LineView cells = m_lineCells.line(*line);
            for (; candidates != 0; candidates &= candidates - 1) {
                const int index = std::countr_zero(candidates);
                const int count = countLeftToRight(modeTiles + index, cells);
                if (count >= lineRules[index]->minimumCount()) {
                    lineRules[index]->appendLineWinForCount(modeTiles + index, *line, count,
                                                            winlines, m_lineScan, m_collected,
                                                            m_winRecycler);
                }
            }
        }
    }
}
