#include "game/slot/WinDetector.h"

#include <algorithm>
#include <array>
#include <bit>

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
    const bool mayExpand = !m_lineScan.uniqueTilesKnown() || m_lineScan.hasExpandingTiles();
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

// One evaluation, as stages over the grid, the mode's compiled table and this detector's
// scratch; each stage reads what the ones before it left.
void WinDetector::checkForWin(const SlotGrid& grid) {
    const Winlines& winlines = m_winlines ? *m_winlines : kNoWinlines;
    scanGrid(grid);
    const bool modeTiles = m_lineScan.scannedModeTiles() && m_mode != nullptr;
    WinCandidates candidates = modeTiles ? modeCandidates() : gridCandidates();
    m_lineCells.select(grid, winlines);
    if (candidates.walk == CompiledMode::LineWalk::ByReelMasks &&
        m_lineCells.geometry().reelCellStart.empty()) {
        // This grid's lines are not of one length or more than 64: line by line after all.
        candidates.walk = CompiledMode::LineWalk::LineByLine;
    }
    m_lineScan.buildLineMasks(grid, m_lineCells, maskRequestFor(candidates));
    m_winRecycler.recycle(m_collected);
    for (const SlotTile* tile : m_otherRuleTiles) {
        tile->winRule->appendWins(tile, grid, winlines, m_lineScan, m_collected, m_winRecycler);
    }
    if (modeTiles && candidates.walk == CompiledMode::LineWalk::LeftByFirstCell) {
        appendLeftWinsByFirstCell(reachingLeftTiles(candidates), winlines);
    } else if (modeTiles && candidates.walk == CompiledMode::LineWalk::ByReelMasks) {
        appendLineWinsByReelMasks(candidates, winlines);
    } else if (modeTiles) {
        collectLineWins(candidates, TilesFromBase{m_modeTiles}, winlines);
    } else {
        collectLineWins(candidates, TilesFromArray{m_gridTilesByIndex.data()}, winlines);
    }
    if (!m_collected.empty()) {
        filterWinData(m_collected);
    }
}

const std::vector<const SlotTile*>& WinDetector::getUniqueTiles() const {
    if (m_uniqueTilesPending) {
        m_uniqueTilesPending = false;
        m_lineScan.appendUniqueTiles(m_uniqueTiles);
    }
    return m_uniqueTiles;
}

void WinDetector::scanGrid(const SlotGrid& grid) {
    // One pass over the cells gives the tile bits, the distinct tiles and the rubies.
    m_lineScan.scanCells(grid);
    m_uniqueTiles.clear();
    // A grid of the mode's tiles has them as a mask; the list is made only when asked for.
    m_uniqueTilesPending = m_lineScan.scannedModeTiles();
    if (m_lineScan.uniqueTilesKnown() && !m_uniqueTilesPending) {
        m_lineScan.appendUniqueTiles(m_uniqueTiles);
    }
    // Indices follow level order within a mode, which is pointer order; a grid mixing modes
    // (only built by hand) takes the general extraction.
    if (!m_lineScan.scannedModeTiles() &&
        (!m_lineScan.uniqueTilesKnown() ||
         !std::is_sorted(m_uniqueTiles.begin(), m_uniqueTiles.end(),
                         std::less<const SlotTile*>()))) {
        UniqueTileExtractor::extractUniqueTiles(grid, m_uniqueTiles);
    }
    m_rubiesKnownAbsent = m_lineScan.uniqueTilesKnown() && !m_lineScan.hasRubies();
    m_stickyTilesKnownAbsent = m_lineScan.uniqueTilesKnown() && !m_lineScan.hasStickyTiles();
}

WinDetector::WinCandidates WinDetector::modeCandidates() {
    // Every tile is one of the mode's: its rule's kind comes from the compiled table.
    const CompiledMode& mode = *m_mode;
    const std::uint64_t unique = m_lineScan.uniqueMask();
    WinCandidates candidates;
    candidates.left = unique & mode.leftLineTiles;
    candidates.right = unique & mode.rightLineTiles;
    candidates.anywhere = unique & mode.anywhereLineTiles;
    candidates.runLength = mode.leftRunLength;
    candidates.walk = mode.lineWalk;
    candidates.lineRules = mode.lineRules.data();
    m_otherRuleTiles.clear();
    for (std::uint64_t rest = unique & mode.otherRuleTiles; rest != 0; rest &= rest - 1) {
        m_otherRuleTiles.push_back(m_modeTiles + std::countr_zero(rest));
    }
    return candidates;
}

WinDetector::WinCandidates WinDetector::gridCandidates() {
    WinCandidates candidates;
    candidates.lineRules = m_gridLineRules.data();
    m_otherRuleTiles.clear();
    if (!m_lineScan.uniqueTilesKnown()) {
        // Tiles without a mode index, or tiles of two modes sharing one: every tile with a
        // rule the general way, over all masks.
        for (const SlotTile* tile : m_uniqueTiles) {
            if (tile->winRule) {
                m_otherRuleTiles.push_back(tile);
            }
        }
        candidates.otherLineRules = true;
        return candidates;
    }
    // The smallest paying count shared by every left-anchored tile, when they all share one.
    int shared = 0;
    bool differ = false;
    for (const SlotTile* tile : m_uniqueTiles) {
        if (!tile->winRule) {
            continue;
        }
        const WinRuleByCountPerWinline* lineRule = tile->winRule->asLineRule();
        if (lineRule == nullptr || !tilemask::fits(tile)) {
            m_otherRuleTiles.push_back(tile);
            candidates.otherLineRules = candidates.otherLineRules || lineRule != nullptr;
            continue;
        }
        // Only entries of set bits are read, so the arrays need no clearing.
        m_gridLineRules[tile->indexInMode] = lineRule;
        m_gridTilesByIndex[tile->indexInMode] = tile;
        switch (lineRule->getAlgorithm().anchor()) {
            case IWinlineAlgorithm::eAnchor::Left:
                candidates.left |= tilemask::bit(tile);
                differ = differ || (shared != 0 && shared != lineRule->minimumCount());
                shared = lineRule->minimumCount();
                break;
            case IWinlineAlgorithm::eAnchor::Right:
                candidates.right |= tilemask::bit(tile);
                break;
            case IWinlineAlgorithm::eAnchor::Anywhere:
                candidates.anywhere |= tilemask::bit(tile);
                break;
            case IWinlineAlgorithm::eAnchor::Never:
                break;  // never pays on a line
        }
    }
    candidates.runLength = !differ && shared > 1 ? shared : 0;
    return candidates;
}

LineMaskRequest WinDetector::maskRequestFor(const WinCandidates& candidates) {
    if (candidates.walk == CompiledMode::LineWalk::LeftByFirstCell) {
        // Left masks only for lines that start with a wild, asked for line by line.
        return {false, candidates.runLength, false};
    }
    if (candidates.walk == CompiledMode::LineWalk::ByReelMasks) {
        return {false, 0, false};  // the walk reads the scanned cells alone
    }
    return {candidates.needsAllMasks(), candidates.runLength, true};
}

std::uint64_t WinDetector::reachingLeftTiles(const WinCandidates& candidates) const {
    // Left-anchored tiles that cannot reach their smallest paying count drop out by mask,
    // first for the whole grid, then per line; the rest are counted exactly.
    return candidates.runLength > 1 ? candidates.left & m_lineScan.runReach() : candidates.left;
}

template <typename TileAt>
void WinDetector::collectLineWins(const WinCandidates& candidates, TileAt tileAt,
                                  const Winlines& winlines) {
    // Copied out: the appends below store through pointers the compiler cannot tell apart
    // from the candidates.
    const std::uint64_t leftTiles = reachingLeftTiles(candidates);
    const std::uint64_t rightTiles = candidates.right;
    const std::uint64_t anywhereTiles = candidates.anywhere;
    const bool runFilter = candidates.runLength > 1;
    const bool allMasks = candidates.needsAllMasks();
    const WinRuleByCountPerWinline* const* lineRules = candidates.lineRules;
    if ((leftTiles | rightTiles | anywhereTiles) == 0) {
        return;
    }
    // Line by line over the few tiles each line can pay: the same wins as tile by tile, in
    // an order the stable sort by winline turns into the same result.
    // The masks in locals: the appends below could otherwise make every line reload them.
    const LineCells& lines = m_lineCells;
    const LineScan& scan = m_lineScan;
    const std::size_t lineCount = lines.lineCount();
    const std::uint64_t* const leftMasks = scan.leftAnchorMasks();
    const std::uint64_t* const rightMasks = scan.rightAnchorMasks();
    const std::uint64_t* const tileMasks = scan.tileMasks();
    for (std::size_t line = 0; line < lineCount; ++line) {
        std::uint64_t left = leftMasks[line] & leftTiles;
        if (runFilter && left != 0) {
            left &= scan.leftRunMask(line);
        }
        std::uint64_t onLine = left;
        if (allMasks) {
            onLine |= (rightMasks[line] & rightTiles) | (tileMasks[line] & anywhereTiles);
        }
        if (onLine == 0) {
            continue;
        }
        const LineView cells = lines.line(line);
        for (; onLine != 0; onLine &= onLine - 1) {
            const int index = std::countr_zero(onLine);
            const WinRuleByCountPerWinline* rule = lineRules[index];
            const SlotTile* tile = tileAt(index);
            if (((left >> index) & 1) != 0) {
                // A tile has one rule, so a left candidate is counted from the left only.
                const int count = countLeftToRight(tile, cells);
                if (count >= rule->minimumCount()) {
                    rule->appendLineWinForCount(tile, line, count, winlines, m_lineScan,
                                                m_collected, m_winRecycler);
                }
                continue;
            }
            rule->appendLineWin(tile, line, winlines, m_lineScan, m_collected, m_winRecycler);
        }
    }
}

void WinDetector::setModeTiles(const std::vector<SlotTile>* tiles, const CompiledMode* compiled) {
    m_lineCells.setModeGeometry(compiled);
    m_lineScan.setModeTiles(tiles, compiled);
    const bool usable = tiles != nullptr && compiled != nullptr && compiled->indexed &&
                        compiled->tiles.size() == tiles->size();
    m_modeTiles = usable ? tiles->data() : nullptr;
    m_mode = usable ? compiled : nullptr;
}

void WinDetector::filterWinData(std::vector<WinData>& wins) {
    // The collection stages append the wins off the lines first, then the line wins line by
    // line: then the order by descending line is the line groups taken from the back, and the
    // best of each group is picked where it lies, without moving the others.
    std::size_t lineStart = 0;
    while (lineStart < wins.size() && wins[lineStart].winlineId == -1) {
        ++lineStart;
    }
    bool ascending = true;
    for (std::size_t i = lineStart; ascending && i + 1 < wins.size(); ++i) {
        ascending = wins[i].winlineId != -1 && wins[i].winlineId <= wins[i + 1].winlineId;
    }
    if (ascending) {
        for (std::size_t end = wins.size(); end > lineStart;) {
            std::size_t begin = end - 1;
            while (begin > lineStart && wins[begin - 1].winlineId == wins[end - 1].winlineId) {
                --begin;
            }
            // The first of the group's highest credits, as the walk below keeps it.
            std::size_t best = begin;
            for (std::size_t i = begin + 1; i < end; ++i) {
                best = wins[i].credits > wins[best].credits ? i : best;
            }
            m_winDataArray.push_back(std::move(wins[best]));
            end = begin;
        }
        for (std::size_t i = 0; i < lineStart; ++i) {
            m_winDataArray.push_back(std::move(wins[i]));
        }
        return;
    }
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
