#include "game/slot/WinRules.h"

#include <algorithm>

namespace {
thread_local std::vector<TilePosition> t_scratchPositions;

const PayTableRowByCount* firstRowReached(const std::vector<PayTableRowByCount>& rows, int n) {
    for (const auto& row : rows) {
        if (n >= row.count) {
            return &row;
        }
    }
    return nullptr;
}
}  // namespace

void sortRowsByCountDescending(std::vector<PayTableRowByCount>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.count > b.count; });
}

WinRuleByCountPerWinline::WinRuleByCountPerWinline(std::vector<PayTableRowByCount> rows,
                                                   std::unique_ptr<IWinlineAlgorithm> algorithm)
    : m_rows(std::move(rows)), m_algorithm(std::move(algorithm)) {
    sortRowsByCountDescending(m_rows);
}

void WinRuleByCountPerWinline::appendWins(const SlotTile* tile, const SlotGrid& grid,
                                          const Winlines& winlines,
                                          std::vector<WinData>& wins) const {
    auto& positions = t_scratchPositions;
    for (std::size_t i = 0; i < winlines.size(); ++i) {
        const int n = m_algorithm->match(tile, grid, winlines[i], positions);
        if (n == 0) {
            continue;
        }
        if (const PayTableRowByCount* row = firstRowReached(m_rows, n)) {
            wins.push_back({row->reward, 1, tile, static_cast<int>(i), positions, n});
        }
    }
}

std::vector<int> WinRuleByCountPerWinline::getPayTableWinCounts() const {
    std::vector<int> counts;
    for (const auto& row : m_rows) {
        counts.push_back(row.count);
    }
    return counts;
}

WinRuleByCountPerGrid::WinRuleByCountPerGrid(std::vector<PayTableRowByCount> rows)
    : m_rows(std::move(rows)) {
    sortRowsByCountDescending(m_rows);
}

void WinRuleByCountPerGrid::appendWins(const SlotTile* tile, const SlotGrid& grid, const Winlines&,
                                       std::vector<WinData>& wins) const {
    auto& positions = t_scratchPositions;
    const int n = m_algorithm.match(tile, grid, positions);
    if (const PayTableRowByCount* row = firstRowReached(m_rows, n); row && n > 0) {
        wins.push_back({row->reward, 1, tile, -1, positions, n});
    }
}

std::vector<int> WinRuleByCountPerGrid::getPayTableWinCounts() const {
    std::vector<int> counts;
    for (const auto& row : m_rows) {
        counts.push_back(row.count);
    }
    return counts;
}

WinRulePrecise::WinRulePrecise(std::vector<PayTableRowPrecise> rows) : m_rows(std::move(rows)) {}

void WinRulePrecise::appendWins(const SlotTile* tile, const SlotGrid& grid, const Winlines&,
                                std::vector<WinData>& wins) const {
    // Only the first row is evaluated; later rows only raise the tile's maxReward.
    if (m_rows.empty()) {
        return;
    }
    const auto& row = m_rows.front();
    if (m_algorithm.isMatchFound(tile, grid, row.reel, row.row)) {
        wins.push_back({row.reward, 1, tile, -1, {{row.reel, row.row}}, 1});
    }
}
