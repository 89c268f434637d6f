#include "game/slot/WinDetector.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

#include "game/slot/StableSort.h"

#include "game/slot/TileMask.h"
#include "game/slot/UniqueTileExtractor.h"
#include "game/slot/WinRules.h"

namespace {
const Winlines kNoWinlines;

bool containsPosition(const std::vector<TilePosition>& positions, TilePosition position) {
    return std::find(positions.begin(), positions.end(), position) != positions.end();
}
}  // namespace

void WinDetector::detectWins(SlotGrid& grid, const std::vector<MultiplierTile>& multipliers) {
    m_expandedTiles.clear();
    m_winRecycler.recycle(m_winDataArray);
    checkForWin(grid);
    // Only a tile on the grid can expand; the scan has just listed them all. Without one,
    // only the expansion's ordering of the wins by credits is left to do.
    const bool mayExpand = !m_lineCells.uniqueTilesKnown() || m_lineCells.hasExpandingTiles();
    if (!m_winDataArray.empty() && !mayExpand) {
        sortWinsByCredits();
    } else if (!m_winDataArray.empty() && expandIfNecessary(grid)) {
        m_winRecycler.recycle(m_winDataArray);
        checkForWin(grid);
        m_rubiesKnownAbsent = false;  // an expanding wild could be a ruby
    }
    if (m_winDataArray.empty()) {
        return;
    }
    applyWinMultipliers(multipliers, grid);
    m_outcomeStorage.addWin(m_winDataArray);
}

void WinDetector::checkForWin(const SlotGrid& grid) {
    const Winlines& winlines = m_winlines ? *m_winlines : kNoWinlines;
    // One pass over the cells gives the tile bits, the distinct tiles and the rubies.
    m_lineCells.scanCells(grid);
    m_uniqueTiles.clear();
    if (m_lineCells.uniqueTilesKnown()) {
        m_lineCells.appendUniqueTiles(m_uniqueTiles);
    }
    // Indices follow level order within a mode, which is pointer order; a grid mixing modes
    // (only built by hand) takes the general extraction.
    if (!m_lineCells.scannedModeTiles() &&
        (!m_lineCells.uniqueTilesKnown() ||
         !std::is_sorted(m_uniqueTiles.begin(), m_uniqueTiles.end(),
                         std::less<const SlotTile*>()))) {
        UniqueTileExtractor::extractUniqueTiles(grid, m_uniqueTiles);
    }
    m_rubiesKnownAbsent = m_lineCells.uniqueTilesKnown() && !m_lineCells.hasRubies();
    m_stickyTilesKnownAbsent = m_lineCells.uniqueTilesKnown() && !m_lineCells.hasStickyTiles();
    m_winRecycler.recycle(m_collected);
    // Line rules are walked line by line over the few tiles each line can pay: the same wins
    // as tile by tile, in an order the stable sort by winline turns into the same result.
    std::uint64_t leftTiles = 0;
    std::uint64_t rightTiles = 0;
    std::uint64_t anywhereTiles = 0;
    // Only entries of set bits are read, so the arrays need no initialisation.
    std::array<const WinRuleByCountPerWinline*, tilemask::kMaxTiles> lineRules;
    std::array<const SlotTile*, tilemask::kMaxTiles> tilesByIndex;
    bool otherLineRules = false;
    // The smallest paying count shared by every left-anchored tile, when they all share one.
    std::optional<int> leftMinimumCount;
    bool leftCountsDiffer = false;
    const auto noteLeftMinimum = [&](int count) {
        leftCountsDiffer = leftCountsDiffer || (leftMinimumCount && *leftMinimumCount != count);
        leftMinimumCount = count;
    };
    m_otherRuleTiles.clear();
    const bool modeTables = m_lineCells.scannedModeTiles() && m_mode != nullptr;
    if (modeTables) {
        // Every tile is one of the mode's: its rule's kind comes from the compiled table.
        const CompiledMode& mode = *m_mode;
        const std::uint64_t unique = m_lineCells.uniqueMask();
        leftTiles = unique & mode.leftLineTiles;
        rightTiles = unique & mode.rightLineTiles;
        anywhereTiles = unique & mode.anywhereLineTiles;
        for (std::uint64_t rest = unique & mode.otherRuleTiles; rest != 0; rest &= rest - 1) {
            m_otherRuleTiles.push_back(m_modeTiles + std::countr_zero(rest));
        }
        for (std::uint64_t rest = leftTiles; rest != 0; rest &= rest - 1) {
            noteLeftMinimum(mode.tiles[std::countr_zero(rest)].minimumLineCount);
        }
    }
    for (const SlotTile* tile : m_uniqueTiles) {
        if (modeTables) {
            break;
        }
        if (!tile->winRule) {
            continue;
        }
        const WinRuleByCountPerWinline* lineRule = tile->winRule->asLineRule();
        if (lineRule == nullptr || !tilemask::fits(tile)) {
            m_otherRuleTiles.push_back(tile);
            otherLineRules = otherLineRules || lineRule != nullptr;
            continue;
        }
        lineRules[tile->indexInMode] = lineRule;
        tilesByIndex[tile->indexInMode] = tile;
        switch (lineRule->getAlgorithm().anchor()) {
            case IWinlineAlgorithm::eAnchor::Left:
                leftTiles |= tilemask::bit(tile);
                noteLeftMinimum(lineRule->minimumCount());
                break;
            case IWinlineAlgorithm::eAnchor::Right:
                rightTiles |= tilemask::bit(tile);
                break;
            case IWinlineAlgorithm::eAnchor::Anywhere:
                anywhereTiles |= tilemask::bit(tile);
                break;
            case IWinlineAlgorithm::eAnchor::Never:
                break;  // never pays on a line
        }
    }
    const WinRuleByCountPerWinline* const* rulesOf =
        modeTables ? m_mode->lineRules.data() : lineRules.data();
    const bool needAllMasks = rightTiles != 0 || anywhereTiles != 0 || otherLineRules;
    const bool runFilter = leftMinimumCount && !leftCountsDiffer && *leftMinimumCount > 1;
    if (!m_lineCells.uniqueTilesKnown()) {
        // A grid holding tiles without a mode index, or tiles of two modes sharing one:
        // evaluate every tile the general way.
        m_otherRuleTiles.clear();
        for (const SlotTile* tile : m_uniqueTiles) {
            if (tile->winRule) {
                m_otherRuleTiles.push_back(tile);
            }
        }
        leftTiles = rightTiles = anywhereTiles = 0;
        m_lineCells.buildLineMasks(grid, winlines, true);
    } else {
        // With only left-anchored line rules the lines are walked by their first cell below,
        // and per-line left masks are needed only for lines that start with a wild.
        m_lineCells.buildLineMasks(grid, winlines, needAllMasks, runFilter ? *leftMinimumCount : 0,
                                   needAllMasks || !runFilter);
    }
    for (const SlotTile* tile : m_otherRuleTiles) {
        tile->winRule->appendWins(tile, grid, winlines, m_lineCells, m_collected, m_winRecycler);
    }
    // Left-anchored tiles that cannot reach their smallest paying count drop out by mask,
    // first for the whole grid, then per line; the rest are counted exactly below.
    LineCandidates candidates;
    candidates.left = runFilter ? leftTiles & m_lineCells.runReach() : leftTiles;
    candidates.right = rightTiles;
    candidates.anywhere = anywhereTiles;
    candidates.runFilter = runFilter;
    candidates.allMasks = needAllMasks;
    candidates.byFirstCell = m_lineCells.uniqueTilesKnown() && !needAllMasks && runFilter;
    if (modeTables) {
        collectLineWins(candidates, rulesOf, TilesFromBase{m_modeTiles}, winlines);
    } else {
        collectLineWins(candidates, rulesOf, TilesFromArray{tilesByIndex.data()}, winlines);
    }
    if (!m_collected.empty()) {
        filterWinData(m_collected);
    }
}

template <typename TileAt>
void WinDetector::collectLineWins(const LineCandidates& candidates,
                                  const WinRuleByCountPerWinline* const* lineRules, TileAt tileAt,
                                  const Winlines& winlines) {
    if (candidates.byFirstCell) {
        if (candidates.left != 0) {
            appendLeftWinsByFirstCell(candidates.left, lineRules, tileAt, winlines);
        }
        return;
    }
    // Copied out: the appends below store through pointers the compiler cannot tell apart
    // from the candidates.
    const std::uint64_t leftTiles = candidates.left;
    const std::uint64_t rightTiles = candidates.right;
    const std::uint64_t anywhereTiles = candidates.anywhere;
    const bool runFilter = candidates.runFilter;
    const bool allMasks = candidates.allMasks;
    if ((leftTiles | rightTiles | anywhereTiles) == 0) {
        return;
    }
    for (std::size_t line = 0; line < m_lineCells.lineCount(); ++line) {
        std::uint64_t left = m_lineCells.leftAnchorMask(line) & leftTiles;
        if (runFilter && left != 0) {
            left &= m_lineCells.leftRunMask(line);
        }
        std::uint64_t onLine = left;
        if (allMasks) {
            onLine |= (m_lineCells.rightAnchorMask(line) & rightTiles) |
                      (m_lineCells.tileMask(line) & anywhereTiles);
        }
        if (onLine == 0) {
            continue;
        }
        const LineView cells = m_lineCells.line(line);
        for (; onLine != 0; onLine &= onLine - 1) {
            const int index = std::countr_zero(onLine);
            const WinRuleByCountPerWinline* rule = lineRules[index];
            const SlotTile* tile = tileAt(index);
            if (((left >> index) & 1) != 0) {
                // A tile has one rule, so a left candidate is counted from the left only.
                const int count = countLeftToRight(tile, cells);
                if (count >= rule->minimumCount()) {
                    rule->appendLineWinForCount(tile, line, count, winlines, m_lineCells,
                                                m_collected, m_winRecycler);
                }
                continue;
            }
            rule->appendLineWin(tile, line, winlines, m_lineCells, m_collected, m_winRecycler);
        }
    }
}

template <typename TileAt>
void WinDetector::appendLeftWinsByFirstCell(std::uint64_t reachingLeftTiles,
                                            const WinRuleByCountPerWinline* const* lineRules,
                                            TileAt tileAt, const Winlines& winlines) {
    // A left-anchored tile that is not wild can only win on lines whose first cell holds it,
    // so the lines are walked by first cell: most first cells hold no tile that reaches far
    // enough, and all their lines are passed over at once. Each line is still looked at once,
    // with its candidates in index order, so the collected wins sort into the same result.
    const std::vector<int>& firstCells = m_lineCells.firstCells();
    for (std::size_t group = 0; group < firstCells.size(); ++group) {
        const int cell = firstCells[group];
        const bool wildStart = m_lineCells.cellIsWild(cell);
        if (!wildStart && (m_lineCells.cellBit(cell) & reachingLeftTiles) == 0) {
            continue;
        }
        const auto [first, last] = m_lineCells.linesStartingAt(group);
        for (const std::size_t* line = first; line != last; ++line) {
            std::uint64_t candidates = wildStart
                                           ? m_lineCells.leftAnchorMaskOf(*line) & reachingLeftTiles
                                           : m_lineCells.cellBit(cell) & reachingLeftTiles;
            if (candidates != 0) {
                candidates &= m_lineCells.leftRunMask(*line);
            }
            if (candidates == 0) {
                continue;
            }
            const LineView cells = m_lineCells.line(*line);
            for (; candidates != 0; candidates &= candidates - 1) {
                const int index = std::countr_zero(candidates);
                const int count = countLeftToRight(tileAt(index), cells);
                if (count >= lineRules[index]->minimumCount()) {
                    lineRules[index]->appendLineWinForCount(tileAt(index), *line, count, winlines,
                                                            m_lineCells, m_collected,
                                                            m_winRecycler);
                }
            }
        }
    }
}

void WinDetector::setModeTiles(const std::vector<SlotTile>* tiles, const CompiledMode* compiled) {
    m_lineCells.setModeTiles(tiles, compiled);
    const bool usable = tiles != nullptr && compiled != nullptr && compiled->indexed &&
                        compiled->tiles.size() == tiles->size();
    m_modeTiles = usable ? tiles->data() : nullptr;
    m_mode = usable ? compiled : nullptr;
}

void WinDetector::filterWinData(std::vector<WinData>& wins) {
    stableInsertionSort(wins.begin(), wins.end(), [](const WinData& a, const WinData& b) {
        return a.winlineId > b.winlineId;
    });
    for (WinData& win : wins) {
        const bool isLineWin = win.winlineId != -1;
        if (isLineWin && !m_winDataArray.empty() &&
            m_winDataArray.back().winlineId == win.winlineId) {
            if (win.credits > m_winDataArray.back().credits) {
                // A swap keeps the replaced win's position memory for reuse.
                std::swap(m_winDataArray.back(), win);
            }
            continue;
        }
        m_winDataArray.push_back(std::move(win));
    }
}

void WinDetector::sortWinsByCredits() {
    stableInsertionSort(m_winDataArray.begin(), m_winDataArray.end(),
                        [](const WinData& a, const WinData& b) { return a.credits > b.credits; });
}

bool WinDetector::expandIfNecessary(SlotGrid& grid) {
    sortWinsByCredits();
    for (const WinData& win : m_winDataArray) {
        for (const TilePosition& position : win.positions) {
            const SlotTile* cell = grid.getSlotTile(position.reel, position.row);
            if (cell == nullptr || (cell != win.tile && !cell->extraFlags.wild)) {
                continue;
            }
            if (!cell->extraFlags.isExpanding()) {
                continue;
            }
            const bool reelDone =
                std::any_of(m_expandedTiles.begin(), m_expandedTiles.end(),
                            [&](const ExpandedTile& e) { return e.reel == position.reel; });
            if (reelDone) {
                continue;
            }
            ExpandedTile expanded{position.reel, position.row, false, {}};
            bool rowLeft = false;
            for (int row = 0; row < grid.getRowsCountForReel(position.reel); ++row) {
                if (row == position.row) {
                    continue;
                }
                const SlotTile* other = grid.getSlotTile(position.reel, row);
                if (other != nullptr && other->extraFlags.notSubstituteWild) {
                    rowLeft = true;
                    continue;
                }
                grid.setSlotTile(cell, position.reel, row);
                expanded.rows.push_back(row);
            }
            if (!expanded.rows.empty()) {
                expanded.perCellExpansion = rowLeft || cell->extraFlags.expandingSingle != nullptr;
                m_expandedTiles.push_back(std::move(expanded));
            }
        }
    }
    return !m_expandedTiles.empty();
}

void WinDetector::applyWinMultipliers(const std::vector<MultiplierTile>& multipliers,
                                      const SlotGrid& grid) {
    if (multipliers.empty() || m_winlines == nullptr) {
        return;
    }
    for (WinData& win : m_winDataArray) {
        if (win.winlineId == -1) {
            continue;
        }
        const Winline& winline = (*m_winlines)[win.winlineId];
        int sum = 0;
        for (int reel = 0; reel < static_cast<int>(winline.size()); ++reel) {
            const TilePosition cellPosition{reel, winline[reel]};
            const SlotTile* cell = grid.getSlotTile(reel, winline[reel]);
            for (const MultiplierTile& multiplier : multipliers) {
                if (multiplier.position != cellPosition || multiplier.slotTile != cell) {
                    continue;
                }
                if (!cell->extraFlags.multiplier->involvedInWin ||
                    containsPosition(win.positions, cellPosition)) {
                    sum += multiplier.value;
                }
                break;
            }
        }
        if (sum > 0) {
            win.multiplier = sum;
            win.credits *= sum;
        }
    }
}

std::vector<std::vector<int>> WinDetector::getLineBasedWins() const {
    std::vector<std::vector<int>> lines;
    if (m_winlines == nullptr) {
        return lines;
    }
    for (const WinData& win : m_winDataArray) {
        if (win.winlineId != -1) {
            lines.push_back((*m_winlines)[win.winlineId]);
        }
    }
    return lines;
}

void RubyDetector::detectRubies(const SlotGrid& grid) const {
    m_positions.clear();
    for (int reel = 0; reel < grid.getReelsCount(); ++reel) {
        for (int row = 0; row < grid.getRowsCountForReel(reel); ++row) {
            const SlotTile* tile = grid.getSlotTile(reel, row);
            if (tile != nullptr && tile->extraFlags.ruby) {
                m_positions.push_back({reel, row});
            }
        }
    }
    if (!m_positions.empty()) {
        m_outcomeStorage.addRubies(m_positions);
    }
}
