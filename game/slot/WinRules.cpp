/*
 * Turns matches of one tile into wins by looking them up in a pay table. The two count rules sort
 * their rows by count, highest first, at construction, and the row lookup relies on that order to
 * pay the best row reached. One counts matches along a winline and the other over the whole grid,
 * while the precise rule tests a single cell. Each win is appended through the recycler and then
 * filled in place, and nothing is appended when no row is reached.
 */
#include "game/slot/WinRules.h"

#include <algorithm>

namespace {
std::vector<int> countsOf(const std::vector<PayTableRowByCount>& rows) {
    std::vector<int> counts;
    for (const auto& row : rows) {
        counts.push_back(row.count);
    }
    return counts;
}

// Needs rows sorted by count descending, so the first hit is the highest row reached. With rows 5,
// 4, 3, a count of 4 skips the 5 and returns the 4, a count of 6 returns the 5, and a count of 2
// gives null.
const PayTableRowByCount* firstRowReached(const std::vector<PayTableRowByCount>& rows, int n) {
    for (const auto& row : rows) {
        if (n >= row.count) {
            return &row;
        }
    }
    return nullptr;
}
}  // namespace

// Stable, so of two rows with the same count the one listed first stays ahead and is the one that
// pays.
void sortRowsByCountDescending(std::vector<PayTableRowByCount>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.count > b.count; });
}

WinRuleByCountPerWinline::WinRuleByCountPerWinline(std::vector<PayTableRowByCount> rows,
                                                   std::unique_ptr<IWinlineAlgorithm> algorithm)
    : m_rows(std::move(rows)), m_algorithm(std::move(algorithm)) {
    sortRowsByCountDescending(m_rows);
}

void WinRuleByCountPerWinline::appendWins(const SlotTile* tile, const SlotGrid&,
                                          const Winlines& winlines, const LineScan& lines,
                                          std::vector<WinData>& wins,
                                          WinDataRecycler& recycler) const {
    for (std::size_t i = 0; i < lines.lineCount(); ++i) {
        // Passes over lines the scan has ruled out for this tile before any counting is done.
        if (lines.mayHold(i, tile)) {
            appendLineWin(tile, i, winlines, lines, wins, recycler);
        }
    }
}

// Takes a count the caller has already worked out, as the first-cell and reel-mask walks do, so
// the line is not counted again here.
void WinRuleByCountPerWinline::appendLineWinForCount(const SlotTile* tile, std::size_t line, int n,
                                                     const Winlines& winlines,
                                                     const LineScan& lines,
                                                     std::vector<WinData>& wins,
                                                     WinDataRecycler& recycler) const {
    // Without this, a row with count 0 would pay on a line with no match.
    if (n == 0) {
        return;
    }
    if (const PayTableRowByCount* row = firstRowReached(m_rows, n)) {
        WinData& win = recycler.append(wins);
        win.credits = row->reward;
        win.tile = tile;
        win.winlineId = static_cast<int>(line);
        // The actual count, which can exceed the count of the row that paid.
        win.matchCount = n;
        m_algorithm->collectPositions(tile, lines.line(line), winlines[line], win.positions);
    }
}

std::vector<int> WinRuleByCountPerWinline::getPayTableWinCounts() const {
    return countsOf(m_rows);
}

WinRuleByCountPerGrid::WinRuleByCountPerGrid(std::vector<PayTableRowByCount> rows)
    : m_rows(std::move(rows)) {
    sortRowsByCountDescending(m_rows);
}

void WinRuleByCountPerGrid::appendWins(const SlotTile* tile, const SlotGrid& grid, const Winlines&,
                                       const LineScan&, std::vector<WinData>& wins,
                                       WinDataRecycler& recycler) const {
    const int n = m_algorithm.count(tile, grid);
    if (n == 0) {
        return;
    }
    if (const PayTableRowByCount* row = firstRowReached(m_rows, n)) {
        WinData& win = recycler.append(wins);
        win.credits = row->reward;
        win.tile = tile;
        win.matchCount = n;
        // Positions are gathered only once a row pays, so grids that miss the table skip this
        // second pass.
        m_algorithm.match(tile, grid, win.positions);
    }
}

std::vector<int> WinRuleByCountPerGrid::getPayTableWinCounts() const {
    return countsOf(m_rows);
}

// Rows stay in the given order, since appendWins pays from the front one.
WinRulePrecise::WinRulePrecise(std::vector<PayTableRowPrecise> rows) : m_rows(std::move(rows)) {}

void WinRulePrecise::appendWins(const SlotTile* tile, const SlotGrid& grid, const Winlines&,
                                const LineScan&, std::vector<WinData>& wins,
                                WinDataRecycler& recycler) const {
    // Only the first row is evaluated; later rows only raise the tile's maxReward.
    if (m_rows.empty()) {
        return;
    }
    const auto& row = m_rows.front();
    if (m_algorithm.isMatchFound(tile, grid, row.reel, row.row)) {
        WinData& win = recycler.append(wins);
        win.credits = row.reward;
        win.tile = tile;
        win.positions.push_back({row.reel, row.row});
        win.matchCount = 1;
    }
}
