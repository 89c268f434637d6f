/*
 * Decides whether a tile fires a trigger, by its count along a winline, its count over the grid,
 * or its presence on one exact cell. The count rules sort their rows once, in the constructor, and
 * both the row lookup and the tension threshold depend on that order. Results point at the action
 * properties inside the rule's own rows, so they must not outlive the rule.
 */
#include "game/slot/TriggerRules.h"

#include <algorithm>

namespace {
// Shared by the rules on a thread to save allocations; copy out whatever must survive the next
// match.
thread_local std::vector<TilePosition> t_scratchPositions;

void sortByCountDescending(std::vector<TriggerPayTableRowByCount>& rows) {
    // Stable, so among rows with equal counts the one given first is the one found.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.count > b.count; });
}

const TriggerPayTableRowByCount* firstRowReached(const std::vector<TriggerPayTableRowByCount>& rows,
                                                 int n) {
    // Needs descending rows to return the highest one reached: with counts 5, 4, 3 and n = 4 it
    // picks the 4 row, and with n = 2 it returns null.
    for (const auto& row : rows) {
        if (n >= row.count) {
            return &row;
        }
    }
    return nullptr;
}

// One short of the smallest triggering count (rows are sorted, the smallest is last).
int tensionThreshold(const std::vector<TriggerPayTableRowByCount>& rows) {
    if (rows.empty()) {
        return 1;
    }
    const int minimum = rows.back().count;
    // Never below 1, because callers index positions with threshold - 1. A minimum of 3 gives 2; a
    // minimum of 1 stays at 1.
    return minimum >= 2 ? minimum - 1 : 1;
}
}  // namespace

TriggerRuleByCountPerWinline::TriggerRuleByCountPerWinline(
    std::vector<TriggerPayTableRowByCount> rows, std::unique_ptr<IWinlineAlgorithm> algorithm)
    : m_rows(std::move(rows)), m_algorithm(std::move(algorithm)) {
    sortByCountDescending(m_rows);
}

TriggerData TriggerRuleByCountPerWinline::getTriggerData(const SlotTile* tile, const SlotGrid& grid,
                                                         const Winlines& winlines) const {
    auto& positions = t_scratchPositions;
    // The first line that reaches a row ends the search, even if a later line would reach a higher
    // one.
    for (std::size_t i = 0; i < winlines.size(); ++i) {
        const int n = m_algorithm->match(tile, grid, winlines[i], positions);
        if (n == 0) {
            continue;
        }
        if (const auto* row = firstRowReached(m_rows, n)) {
            return {true, &row->actionProperties, tile, static_cast<int>(i), positions};
        }
    }
    return {};
}

int TriggerRuleByCountPerWinline::getTensionPosition(const SlotTile* tile, const SlotGrid& grid,
                                                     const Winlines& winlines) const {
    auto& positions = t_scratchPositions;
    const int threshold = tensionThreshold(m_rows);
    for (const auto& winline : winlines) {
        if (m_algorithm->match(tile, grid, winline, positions) >= threshold) {
            // With a smallest count of 3 the threshold is 2, so this reads the reel of the second
            // matched cell.
            return positions[threshold - 1].reel;
        }
    }
    return -1;
}

TriggerRuleByCountPerGrid::TriggerRuleByCountPerGrid(std::vector<TriggerPayTableRowByCount> rows)
    : m_rows(std::move(rows)) {
    sortByCountDescending(m_rows);
}

TriggerData TriggerRuleByCountPerGrid::getTriggerData(const SlotTile* tile, const SlotGrid& grid,
                                                      const Winlines&) const {
    // Count first: the positions are only listed for the few grids that trigger.
    const int n = m_algorithm.count(tile, grid);
    // Without this exit, a row with count 0 would fire for a tile that was not counted at all.
    if (n == 0) {
        return {};
    }
    if (const auto* row = firstRowReached(m_rows, n)) {
        TriggerData data{true, &row->actionProperties, tile, -1, {}};
        data.positions.reserve(static_cast<std::size_t>(n));
        m_algorithm.match(tile, grid, data.positions);
        return data;
    }
    return {};
}

int TriggerRuleByCountPerGrid::getTensionPosition(const SlotTile* tile, const SlotGrid& grid,
                                                  const Winlines&) const {
    auto& positions = t_scratchPositions;
    const int threshold = tensionThreshold(m_rows);
    const int n = m_algorithm.match(tile, grid, positions);
    // The threshold is at least 1, so a count of 0 returns -1 before positions is indexed.
    return n < threshold ? -1 : positions[threshold - 1].reel;
}

TriggerRulePrecise::TriggerRulePrecise(std::vector<TriggerPayTableRowPrecise> rows)
    : m_rows(std::move(rows)) {}

TriggerData TriggerRulePrecise::getTriggerData(const SlotTile* tile, const SlotGrid& grid,
                                               const Winlines&) const {
    if (m_rows.empty()) {
        return {};
    }
    // Only the first row's cell is tested; these rows keep the order they were given in.
    const auto& row = m_rows.front();
    if (!m_algorithm.isMatchFound(tile, grid, row.reel, row.row)) {
        return {};
    }
    return {true, &row.actionProperties, tile, -1, {{row.reel, row.row}}};
}
