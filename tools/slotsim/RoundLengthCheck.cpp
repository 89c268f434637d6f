/*
 * Estimates how many new free spins one free spin grants on average and warns when the figure is 1
 * or more. Tile weights become a chance per cell, and each trigger that leads back into free spins
 * turns that chance into an expected grant by the formula for its kind of rule. The grants are
 * added up over the triggers, and the warning compares the sum with 1.
 */
#include "tools/slotsim/RoundLengthCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "game/slot/TriggerRules.h"

namespace slotsim {

namespace {

// Chance that a cell of the mode shows the tile with this key.
double tileChance(const std::vector<SlotTile>& tiles, int tileId) {
    // Entries with the same key are added together: two of weight 1 in a total of 8 give 0.25. A
    // list without positive total weight gives 0, which avoids the division.
    double total = 0.0;
    double weight = 0.0;
    for (const SlotTile& tile : tiles) {
        total += tile.probability;
        if (tile.id == tileId) {
            weight += tile.probability;
        }
    }
    return total > 0.0 ? weight / total : 0.0;
}

// Spins granted by the rows (highest count first) for a tile count of `n`.
int grantFor(const std::vector<TriggerPayTableRowByCount>& rows, int n) {
    // The first row reached wins, so the order matters: with rows 5 for 20 spins and 3 for 10, a
    // count of 4 gives 10 and a count of 2 gives 0.
    for (const auto& row : rows) {
        if (n >= row.count) {
            return std::max(row.actionProperties.freeSpinCount, 0);
        }
    }
    return 0;
}

// Expected grant of a scatter rule over `cells` independent cells.
double scatterGrant(const std::vector<TriggerPayTableRowByCount>& rows, int cells, double p) {
    // Sums chance times grant over each possible tile count. For 15 cells and p = 0.1, exactly 3
    // tiles have the chance 455 x 0.001 x 0.2824 = 0.1285, so a grant of 10 spins adds about 1.29.
    double expected = 0.0;
    double logChoose = 0.0;  // log C(cells, n)
    for (int n = 0; n <= cells; ++n) {
        // Each step extends the previous coefficient, so it must run even for counts without a
        // grant. For 15 cells: log 15, then log 15 + log 14 - log 2 = log 105. Logarithms keep
        // large grids from overflowing.
        if (n > 0) {
            logChoose += std::log(static_cast<double>(cells - n + 1)) - std::log(n);
        }
        const int grant = grantFor(rows, n);
        if (grant == 0) {
            continue;
        }
        // A certain tile is handled apart because log1p(-1) is minus infinity, and multiplying it
        // by zero remaining cells would give NaN.
        const double chance =
            p >= 1.0 ? (n == cells ? 1.0 : 0.0)
                     : std::exp(logChoose + n * std::log(p) + (cells - n) * std::log1p(-p));
        expected += chance * grant;
    }
    return expected;
}

// Estimate for a winline rule: a line fires on its first `count` cells.
double winlineGrant(const std::vector<TriggerPayTableRowByCount>& rows, std::size_t lines,
                    double p) {
    double expected = 0.0;
    double higher = 0.0;  // chance already taken by rows of higher counts
    for (const auto& row : rows) {
        // Adds up the chances of the lines as if they never fired together, capped at 1: 20 lines
        // with p = 0.2 give 0.16 for 3 cells and 0.0064 for 5.
        const double fires =
            std::min(1.0, static_cast<double>(lines) * std::pow(p, std::max(row.count, 0)));
        // A line of 5 also satisfies the row for 3, so that row keeps only 0.16 - 0.0064 = 0.1536.
        const double chance = std::max(0.0, fires - higher);
        expected += chance * std::max(row.actionProperties.freeSpinCount, 0);
        higher = std::max(higher, fires);
    }
    return expected;
}

}  // namespace

double expectedFreeSpinsGrantedPerFreeSpin(const LevelData& level) {
    const auto tiles = level.tiles.find(GameMode::FreeSpin);
    const auto triggers = level.triggers.find(GameMode::FreeSpin);
    const auto rows = level.rowCountsPerReel.find(GameMode::FreeSpin);
    // Without tiles, triggers or reel sizes for free spins nothing can be computed, and 0 raises
    // no warning.
    if (tiles == level.tiles.end() || triggers == level.triggers.end() ||
        rows == level.rowCountsPerReel.end() || !rows->second) {
        return 0.0;
    }
    long long cells = 0;
    for (int count : *rows->second) {
        cells += std::max(count, 0);
    }
    const auto winlines = level.winlines.find(GameMode::FreeSpin);
    const std::size_t lines =
        winlines == level.winlines.end() || !winlines->second ? 0 : winlines->second->size();
    double expected = 0.0;
    for (const Trigger& trigger : triggers->second) {
        // Triggers that lead to other modes do not lengthen the round.
        if (trigger.changeGameModeTo != GameMode::FreeSpin) {
            continue;
        }
        const double p = tileChance(tiles->second, trigger.tileId);
        // The rule's real type selects the formula; a rule of another type adds nothing.
        if (const auto* grid = dynamic_cast<const TriggerRuleByCountPerGrid*>(trigger.rule.get())) {
            // The cap keeps the cast within int and bounds the loop over the counts.
            expected +=
                scatterGrant(grid->getRows(), static_cast<int>(std::min(cells, 1LL << 20)), p);
        } else if (const auto* line =
                       dynamic_cast<const TriggerRuleByCountPerWinline*>(trigger.rule.get())) {
            expected += winlineGrant(line->getRows(), lines, p);
        } else if (const auto* precise =
                       dynamic_cast<const TriggerRulePrecise*>(trigger.rule.get())) {
            // A precise rule looks at one cell, so p is already its chance of firing.
            for (const auto& row : precise->getRows()) {
                expected += p * std::max(row.actionProperties.freeSpinCount, 0);
            }
        }
    }
    return expected;
}

void warnAboutEndlessRounds(const LevelData& level, engine::json::ConfigReport& report) {
    const double expected = expectedFreeSpinsGrantedPerFreeSpin(level);
    // Below 1, each free spin replaces itself with less than one on average, so the chain of
    // retriggers dies out.
    if (expected < 1.0) {
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", expected);
    report.warn("Triggers",
                std::string("a free spin grants ") + text +
                    " free spins on average (retrigger chance x spins granted), so a free-spin "
                    "round cannot be expected to end; lower the retrigger tile's FreeSpin "
                    "weight or the spins its trigger grants");
}

}  // namespace slotsim
