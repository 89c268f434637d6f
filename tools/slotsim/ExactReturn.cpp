/*
 * Works out a slot level's return by weighing outcomes with their chances instead of sampling
 * spins. computeExactMachine runs computeExactMode for the modes other than the bonus game, then
 * joins the base game and free spin figures into a round length and a return. Within a mode, line
 * pays and hit frequency come from walking combinations of cell states through the game's
 * WinDetector, while scatter, precise and trigger chances come from formulas. All of it rests on
 * cells being drawn independently with the same tile weights. The steps share one ExactMode, and a
 * problem written to its unsupported text stops the steps after it.
 */
#include "tools/slotsim/ExactReturn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

#include "game/slot/CompiledMode.h"
#include "game/slot/IOutcomeStorage.h"
#include "game/slot/LevelParser.h"
#include "game/slot/SlotGrid.h"
#include "game/slot/TriggerRules.h"
#include "game/slot/WinDetector.h"
#include "game/slot/WinRules.h"

namespace slotsim {
namespace {

// Keeps the wins of one evaluation; the detector is the game's own, so every winline
// algorithm, wild rule, the best win per line and the multipliers count as in a spin.
class CapturedWins : public IOutcomeStorage {
public:
    // Replaces the list instead of appending, so the wins read after a detection are those of the
    // last call.
    void addWin(const std::vector<WinData>& wins) override { m_wins = wins; }
    void addTriggers(const std::vector<TriggerData>&) override {}
    void addRubies(const std::vector<TilePosition>&) override {}
    const std::vector<WinData>& getWinDataArray() const override { return m_wins; }
    // Has to run before each detection: if the detector reports nothing for a combination, the
    // wins of the previous one would otherwise be counted again.
    void spinIsStarting(long long) override { m_wins.clear(); }
    void spinIsEnded() override {}
    long long getCurrentSpinWinCredits() const override { return 0; }
    int getCurrentSpinRubiesCount() const override { return 0; }
    void setCurrentGameMode(GameMode) override {}

private:
    std::vector<WinData> m_wins;
};

// What one cell can show: a tile, and for a multiplier tile whether it carries its multiplier.
struct CellState {
    // Points into the mode's tile list and does not own the tile, so that list must outlive the
    // states.
    const SlotTile* tile = nullptr;
    bool multiplier = false;
    // Chance that one cell shows this state. Over the whole state list these add up to 1, which is
    // what lets the chances of full combinations add up to 1 too.
    double probability = 0.0;
};

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The parser is built once, on the first call, and serves only to turn a mode into text for
// messages.
std::string modeText(GameMode mode) {
    static const LevelParser parser;
    return parser.gameModeToString(mode);
}

// The first feature that makes cells depend on each other or on earlier spins.
std::string dependentCellFeature(const std::vector<SlotTile>& tiles) {
    // The list is searched in order and a tile counts whatever its weight, so one flagged tile is
    // enough to end the exact calculation of the mode. The cell chances below are multiplied
    // together, which holds only when no cell influences another.
    for (const SlotTile& tile : tiles) {
        const ExtraflagsContainer& flags = tile.extraFlags;
        const char* feature = flags.stacked           ? "stacked tile "
                              : flags.stackedSingle   ? "stacked tile "
                              : flags.sticky          ? "sticky tile "
                              : flags.mystery         ? "mystery tile "
                              : flags.expanding       ? "expanding tile "
                              : flags.expandingSingle ? "expanding tile "
                                                      : nullptr;
        if (feature != nullptr) {
            return feature + quoted(tile.name);
        }
    }
    return {};
}

// A percent of 25 gives 0.25; anything above 100 counts as certain and anything below 0 as
// impossible.
double chanceOfMultiplier(const MultiplierExtraFlag& flag) {
    // A copy carries it when the flag's percent is at least a uniform draw from [0, 100).
    return std::clamp(static_cast<double>(flag.probability) / 100.0, 0.0, 1.0);
}

// Cell states of the mode. Tiles that `matters` does not keep apart (they neither pay nor
// substitute in what is evaluated) share one state: they only ever break a match.
template <typename Matters>
std::vector<CellState> cellStates(const std::vector<SlotTile>& tiles, bool splitMultipliers,
                                  Matters matters) {
    // Weights need not add up to 1 or 100, since each is divided by this total: weights 2, 3 and 5
    // become 0.2, 0.3 and 0.5.
    double total = 0.0;
    for (const SlotTile& tile : tiles) {
        total += static_cast<double>(tile.probability);
    }
    std::vector<CellState> states;
    // An index and not a pointer, because later push_back calls may move the elements of states.
    std::size_t blank = SIZE_MAX;  // index of the shared state, once there is one
    for (const SlotTile& tile : tiles) {
        const double p = static_cast<double>(tile.probability) / total;
        // Leaving out tiles that cannot land keeps the state count small; that count is raised to
        // the power of the cells, so each state saved cuts the walk sharply.
        if (!(p > 0.0)) {
            continue;
        }
        // A tile with a multiplier is kept apart even when it does not pay itself, because its
        // multiplier is still handed to the detector.
        const bool split = splitMultipliers && tile.extraFlags.multiplier;
        if (!matters(tile) && !split) {
            if (blank == SIZE_MAX) {
                // The first tile of this group stands in the grid for all of them; later ones only
                // add their chance to its state.
                blank = states.size();
                states.push_back({&tile, false, 0.0});
            }
            states[blank].probability += p;
        } else if (split) {
            // The two states share the tile's chance: with p = 0.2 and m = 0.25 the plain one gets
            // 0.15 and the one with its multiplier 0.05. A half that has no chance is not added.
            const double m = chanceOfMultiplier(*tile.extraFlags.multiplier);
            if (m < 1.0) {
                states.push_back({&tile, false, p * (1.0 - m)});
            }
            if (m > 0.0) {
                states.push_back({&tile, true, p * m});
            }
        } else {
            states.push_back({&tile, false, p});
        }
    }
    return states;
}

// Uses the same normalised weights as cellStates, so the formulas for scatters and triggers agree
// with the line walk. Callers pass only tiles with a weight above zero.
double tileChance(const std::vector<SlotTile>& tiles, const SlotTile& tile) {
    double total = 0.0;
    for (const SlotTile& t : tiles) {
        total += static_cast<double>(t.probability);
    }
    return static_cast<double>(tile.probability) / total;
}

// P(n of `cells` independent cells hold the tile), n = 0 .. cells.
std::vector<double> binomial(int cells, double p) {
    std::vector<double> pmf(static_cast<std::size_t>(cells) + 1, 0.0);
    for (int n = 0; n <= cells; ++n) {
        // Working with logarithms keeps the factorials from overflowing on large grids. For 3
        // cells, p = 0.5 and n = 2 this is log 3, and the result is 3 * 0.25 * 0.5 = 0.375.
        const double logChoose =
            std::lgamma(cells + 1.0) - std::lgamma(n + 1.0) - std::lgamma(cells - n + 1.0);
        // The guards on n and cells - n avoid multiplying zero by an infinite logarithm. Where p
        // is 0 or 1 the result below does not use a or b at all.
        const double a = n == 0 ? 0.0 : n * std::log(p);
        const double b = cells - n == 0 ? 0.0 : (cells - n) * std::log1p(-p);
        pmf[static_cast<std::size_t>(n)] = p <= 0.0   ? (n == 0 ? 1.0 : 0.0)
                                           : p >= 1.0 ? (n == cells ? 1.0 : 0.0)
                                                      : std::exp(logChoose + a + b);
    }
    return pmf;
}

// Row count a line win of `matchCount` is booked under: the first row it reaches.
int lineRowCount(const SlotTile& tile, int matchCount) {
    const WinRuleByCountPerWinline* rule = tile.winRule ? tile.winRule->asLineRule() : nullptr;
    if (rule == nullptr) {
        return matchCount;
    }
    // The first row reached wins, so the outcome depends on row order: with rows 5, 4, 3 a match
    // of 4 is booked under 4. A match that reaches no row, or a tile without a line rule, keeps
    // its own count.
    for (const PayTableRowByCount& row : rule->getRows()) {
        if (matchCount >= row.count) {
            return row.count;
        }
    }
    return matchCount;
}

// Walks every combination of `states` over `cells` cells, calling visit(indices, chance).
template <typename Visit>
void forEachCombination(std::size_t states, std::size_t cells,
                        const std::vector<CellState>& cellStates, Visit visit) {
    // One index per cell, counting like an odometer. The `states` argument must be the size of the
    // cellStates vector, as the indices run up to it unchecked.
    std::vector<std::size_t> index(cells, 0);
    for (;;) {
        double chance = 1.0;
        for (std::size_t i = 0; i < cells; ++i) {
            chance *= cellStates[index[i]].probability;
        }
        visit(index, chance);
        std::size_t i = 0;
        // Cell 0 turns fastest: with 3 states and 2 cells the order is (0,0), (1,0), (2,0), (0,1)
        // and so on, 9 visits in all. A cell that runs over returns to 0 and carries into the
        // next; a carry out of the last cell ends the walk. With no cells there is a single visit
        // of chance 1.
        while (i < cells && ++index[i] == states) {
            index[i] = 0;
            ++i;
        }
        if (i == cells) {
            return;
        }
    }
}

// Computes states to the power of cells, stopping at limit + 1 as soon as the limit would be
// passed.
long long combinations(std::size_t states, std::size_t cells, long long limit) {
    long long n = 1;
    for (std::size_t i = 0; i < cells; ++i) {
        // Dividing the limit instead of multiplying n first rules out overflow. With a limit of
        // 1000 and 10 states, 3 cells give exactly 1000, while at the fourth 1000 > 100 and the
        // answer is 1001.
        if (n > limit / static_cast<long long>(std::max<std::size_t>(states, 1))) {
            return limit + 1;
        }
        n *= static_cast<long long>(states);
    }
    return n;
}

// Sorts the pay rows by tile, then line (0), scatter (1) and precise (2) pays, then count. Wins
// that share all three are summed into one row.
struct RowKey {
    int tileId;
    int kindOrder;
    int count;
    bool operator<(const RowKey& o) const {
        return std::tie(tileId, kindOrder, count) < std::tie(o.tileId, o.kindOrder, o.count);
    }
};

void computeLines(const LevelData& level, GameMode mode, const std::vector<SlotTile>& tiles,
                  ExactMode& result, std::map<RowKey, ExactPayRow>& rows) {
    const Winlines& winlines = *level.winlines.at(mode);
    const std::vector<int>& rowCounts = *level.rowCountsPerReel.at(mode);
    // With no winlines the mode still counts as computed and its line figures keep their initial
    // values.
    result.winlines = static_cast<int>(winlines.size());
    if (winlines.empty()) {
        return;
    }
    const Winline& line = winlines.front();
    // Every line is checked although only the first is evaluated, because its figures are then
    // taken to hold for all of them. The size test has to come before the rows are compared reel
    // by reel.
    for (const Winline& other : winlines) {
        if (other.size() != rowCounts.size()) {
            result.unsupported = "a winline that does not name one row per reel";
            return;
        }
        for (std::size_t reel = 0; reel < other.size(); ++reel) {
            if (other[reel] < 0 || other[reel] >= rowCounts[reel]) {
                result.unsupported = "a winline row outside the grid";
                return;
            }
        }
    }
    // A tile that is neither wild nor paid by a line rule, such as a pure scatter, falls into the
    // shared state here unless it carries a multiplier.
    const std::vector<CellState> states = cellStates(tiles, true, [](const SlotTile& tile) {
        return tile.extraFlags.wild || (tile.winRule && tile.winRule->asLineRule());
    });
    result.cellStates = static_cast<int>(states.size());
    const std::size_t reels = line.size();
    // Only the cells of one line vary, so the walk grows with the number of reels and not with the
    // size of the grid.
    const long long count = combinations(states.size(), reels, kMaxLineCombinations);
    if (count > kMaxLineCombinations) {
        result.unsupported = std::to_string(states.size()) + " tile states to the power of " +
                             std::to_string(reels) + " reels: too many line combinations";
        return;
    }
    result.lineCombinations = count;

    // Cells off the line get a fixed filler tile so that the whole grid is populated; the walk
    // then rewrites only the cells on the line.
    SlotGrid grid;
    grid.configure(&rowCounts);
    for (int reel = 0; reel < grid.getReelsCount(); ++reel) {
        for (int row = 0; row < grid.getRowsCountForReel(reel); ++row) {
            grid.setSlotTile(states.front().tile, reel, row);
        }
    }
    // The detector is given this one line, and it gets the line, the tiles and the compiled mode
    // by address, so all of them must stay alive until the walk is over.
    const Winlines one{line};
    CapturedWins captured;
    WinDetector detector(captured);
    const CompiledMode compiled = compileMode(tiles);
    detector.setModeTiles(&tiles, &compiled);
    detector.setWinlines(&one);
    std::vector<MultiplierTile> multipliers;
    const double lines = static_cast<double>(winlines.size());
    forEachCombination(states.size(), reels, states, [&](const auto& index, double chance) {
        // The list is rebuilt for each combination, since a multiplier left from the previous one
        // would raise the pay of a line that does not hold it.
        multipliers.clear();
        for (std::size_t reel = 0; reel < reels; ++reel) {
            const CellState& state = states[index[reel]];
            const TilePosition position{static_cast<int>(reel), line[reel]};
            grid.setSlotTile(state.tile, position.reel, position.row);
            if (state.multiplier) {
                multipliers.push_back(
                    {state.tile, position, state.tile->extraFlags.multiplier->value});
            }
        }
        captured.spinIsStarting(0);
        detector.detectWins(grid, multipliers);
        for (const WinData& win : captured.getWinDataArray()) {
            // Keeps just the paying wins of the line under evaluation, which is number 0 in the
            // detector's list. Scatter and precise pays are worked out in computeGridPays and must
            // not be counted twice.
            if (win.winlineId != 0 || win.credits <= 0 || win.tile == nullptr) {
                continue;
            }
            const double pay = static_cast<double>(win.credits) / 10.0;
            // Every line has the same distribution, and averages add up even though lines share
            // cells, so one line's share is multiplied by their number. With chance 0.001, 50
            // credits and 20 lines this adds 0.001 * 5 * 20 = 0.1.
            result.lineReturn += chance * pay * lines;
            // Not multiplied by the lines: this is the chance for one line. Summing it over lines
            // would count spins with several winning lines more than once.
            result.lineHitChance += chance;
            ExactPayRow& entry = rows[{win.tile->id, 0, lineRowCount(*win.tile, win.matchCount)}];
            entry.tileId = win.tile->id;
            entry.tileName = win.tile->name;
            entry.kind = "line";
            entry.count = lineRowCount(*win.tile, win.matchCount);
            entry.hitsPerSpin += chance * lines;
            entry.returnPerSpin += chance * pay * lines;
        }
    });
}

void computeGridPays(const LevelData& level, GameMode mode, const std::vector<SlotTile>& tiles,
                     ExactMode& result, std::map<RowKey, ExactPayRow>& rows) {
    const std::vector<int>& rowCounts = *level.rowCountsPerReel.at(mode);
    int cells = 0;
    for (int rowsOfReel : rowCounts) {
        cells += rowsOfReel;
    }
    for (const SlotTile& tile : tiles) {
        if (!tile.winRule || !(tile.probability > 0.0f)) {
            continue;
        }
        const double p = tileChance(tiles, tile);
        if (const auto* scatter = dynamic_cast<const WinRuleByCountPerGrid*>(tile.winRule.get())) {
            // A scatter pays by how many cells show its tile, wherever they are, so the binomial
            // distribution over the grid replaces a walk through its combinations.
            const std::vector<double> pmf = binomial(cells, p);
            for (int n = 1; n <= cells; ++n) {
                for (const PayTableRowByCount& row : scatter->getRows()) {
                    // Only the first row reached pays, hence the break. With rows 5, 4, 3 on 15
                    // cells, every n from 5 to 15 adds its chance to row 5.
                    if (n >= row.count) {
                        const double chance = pmf[static_cast<std::size_t>(n)];
                        const double pay = row.reward / 10.0;
                        result.scatterReturn += chance * pay;
                        ExactPayRow& entry = rows[{tile.id, 1, row.count}];
                        // The old sums on the right are read before the assignment takes effect,
                        // so the entry accumulates over n while its descriptive fields are simply
                        // rewritten.
                        entry = {tile.id,
                                 tile.name,
                                 "scatter",
                                 row.count,
                                 entry.hitsPerSpin + chance,
                                 entry.returnPerSpin + chance * pay};
                        break;
                    }
                }
            }
        } else if (const auto* precise = dynamic_cast<const WinRulePrecise*>(tile.winRule.get())) {
            if (precise->getRows().empty()) {
                continue;
            }
            const PayTableRowPrecise& row = precise->getRows().front();
            // The reel is tested before it is used to index rowCounts; the order of these
            // conditions matters.
            if (row.reel < 0 || row.reel >= static_cast<int>(rowCounts.size()) || row.row < 0 ||
                row.row >= rowCounts[static_cast<std::size_t>(row.reel)]) {
                result.unsupported = "precise pay of " + quoted(tile.name) + " outside the grid";
                return;
            }
            const double pay = row.reward / 10.0;
            result.scatterReturn += p * pay;
            // One fixed cell has to show the tile, so the hit chance is p itself. The position is
            // packed into the count: reel 2, row 1 becomes 201.
            rows[{tile.id, 2, row.reel * 100 + row.row}] = {
                tile.id, tile.name, "precise", row.reel * 100 + row.row, p, p * pay};
        }
    }
}

void computeTriggers(const LevelData& level, GameMode mode, const std::vector<SlotTile>& tiles,
                     ExactMode& result) {
    auto found = level.triggers.find(mode);
    if (found == level.triggers.end()) {
        return;
    }
    const std::vector<int>& rowCounts = *level.rowCountsPerReel.at(mode);
    int cells = 0;
    for (int rowsOfReel : rowCounts) {
        cells += rowsOfReel;
    }
    for (const Trigger& trigger : found->second) {
        const SlotTile* tile = nullptr;
        // A tile without weight is passed over, which leaves the pointer null; the trigger is then
        // still recorded, with a probability of 0.
        for (const SlotTile& t : tiles) {
            if (t.id == trigger.tileId && t.probability > 0.0f) {
                tile = &t;
            }
        }
        ExactTrigger figure;
        figure.tileId = trigger.tileId;
        figure.target = trigger.changeGameModeTo;
        if (trigger.transitionType == TransitionType::HiddenSelectionPopup &&
            !trigger.rewardOptions.values.empty()) {
            // At most the first five values are offered, and each counts equally: for 5, 10, 15,
            // 20, 25, 30 the average is 75 / 5 = 15 and the 30 plays no part.
            const std::size_t offered =
                std::min<std::size_t>(5, trigger.rewardOptions.values.size());
            double sum = 0.0;
            for (std::size_t i = 0; i < offered; ++i) {
                sum += trigger.rewardOptions.values[i];
                // One offered value of zero or less is enough to set the flag, because
                // computeExactMachine then treats the round as endless whatever the average is.
                figure.grantsNoFreeSpins =
                    figure.grantsNoFreeSpins || trigger.rewardOptions.values[i] <= 0;
            }
            figure.hiddenSelectionSpins = sum / static_cast<double>(offered);
        }
        // Called once for each tile count that fires. The counts exclude each other, so their
        // chances can be added; the free spins are summed weighted by chance and turned into an
        // average afterwards.
        auto fire = [&](double chance, const ActionProperties& action) {
            figure.probability += chance;
            figure.expectedFreeSpins += chance * action.freeSpinCount;
            if (figure.bonusGame.empty()) {
                figure.bonusGame = action.bonusGame;
            }
            // With a hidden selection the offered values decide the spins, so the row's own count
            // is ignored for this flag.
            if (!figure.hiddenSelectionSpins && action.freeSpinCount <= 0 && chance > 0.0) {
                figure.grantsNoFreeSpins = true;
            }
        };
        if (tile == nullptr) {
            // Its tile never lands in this mode.
        } else if (const auto* scatter =
                       dynamic_cast<const TriggerRuleByCountPerGrid*>(trigger.rule.get())) {
            const std::vector<double> pmf = binomial(cells, tileChance(tiles, *tile));
            for (int n = 1; n <= cells; ++n) {
                for (const TriggerPayTableRowByCount& row : scatter->getRows()) {
                    if (n >= row.count) {
                        fire(pmf[static_cast<std::size_t>(n)], row.actionProperties);
                        break;
                    }
                }
            }
        } else if (const auto* precise =
                       dynamic_cast<const TriggerRulePrecise*>(trigger.rule.get())) {
            if (!precise->getRows().empty()) {
                const TriggerPayTableRowPrecise& row = precise->getRows().front();
                if (row.reel < 0 || row.reel >= static_cast<int>(rowCounts.size()) || row.row < 0 ||
                    row.row >= rowCounts[static_cast<std::size_t>(row.reel)]) {
                    result.unsupported =
                        "precise trigger of " + quoted(tile->name) + " outside the grid";
                    return;
                }
                fire(tileChance(tiles, *tile), row.actionProperties);
            }
        } else {
            // Several winlines share cells: the chance that any of them fires is not a sum.
            result.unsupported = "trigger of " + quoted(tile->name) + " counted along winlines";
            return;
        }
        if (figure.probability > 0.0) {
            // Turns the weighted sum into the average given that the trigger fires: 10 spins at
            // 0.01 and 20 at 0.002 give 0.14 / 0.012, about 11.67. The test above avoids dividing
            // by zero.
            figure.expectedFreeSpins /= figure.probability;
        }
        // A name from the trigger's own action takes precedence; the properties of the bonus mode
        // are only the fallback.
        if (figure.target == GameMode::BonusGame && figure.bonusGame.empty()) {
            auto property = level.gameModeProperties.find(GameMode::BonusGame);
            if (property != level.gameModeProperties.end()) {
                figure.bonusGame = property->second.bonusGame;
            }
        }
        result.triggers.push_back(figure);
    }
}

void computeHitFrequency(const LevelData& level, GameMode mode, const std::vector<SlotTile>& tiles,
                         ExactMode& result) {
    const std::vector<int>& rowCounts = *level.rowCountsPerReel.at(mode);
    // Multipliers never decide whether a spin pays, so each tile is one state here.
    const std::vector<CellState> states = cellStates(tiles, false, [](const SlotTile& tile) {
        // Scatter and precise tiles stay distinct here, unlike in the line walk, because any kind
        // of pay makes the spin a hit.
        return tile.extraFlags.wild || tile.winRule != nullptr;
    });
    std::size_t cells = 0;
    for (int rows : rowCounts) {
        cells += static_cast<std::size_t>(rows);
    }
    // The whole grid varies, so the count explodes quickly: 3 states on 15 cells are already
    // 14,348,907 combinations. Past the limit hitFrequency is left untouched and the mode still
    // counts as computed.
    if (combinations(states.size(), cells, kMaxGridCombinations) > kMaxGridCombinations) {
        return;
    }
    SlotGrid grid;
    grid.configure(&rowCounts);
    CapturedWins captured;
    WinDetector detector(captured);
    const CompiledMode compiled = compileMode(tiles);
    detector.setModeTiles(&tiles, &compiled);
    // All winlines are needed together: they share cells, so the chance that at least one pays
    // cannot be derived from the figures of a single line.
    detector.setWinlines(level.winlines.at(mode).get());
    const std::vector<MultiplierTile> none;
    double hit = 0.0;
    forEachCombination(states.size(), cells, states, [&](const auto& index, double chance) {
        std::size_t cell = 0;
        for (int reel = 0; reel < grid.getReelsCount(); ++reel) {
            for (int row = 0; row < grid.getRowsCountForReel(reel); ++row) {
                grid.setSlotTile(states[index[cell++]].tile, reel, row);
            }
        }
        captured.spinIsStarting(0);
        detector.detectWins(grid, none);
        for (const WinData& win : captured.getWinDataArray()) {
            if (win.credits > 0) {
                hit += chance;
                // A spin counts once however many wins it holds.
                break;
            }
        }
    });
    result.hitFrequency = hit;
}

}  // namespace

ExactMode computeExactMode(const LevelData& level, GameMode mode) {
    ExactMode result;
    result.mode = mode;
    auto tilesOfMode = level.tiles.find(mode);
    // Checked first because the steps below use at() on the row counts and winlines, which throws
    // for a missing mode.
    if (tilesOfMode == level.tiles.end() || tilesOfMode->second.empty() ||
        !level.rowCountsPerReel.count(mode) || !level.winlines.count(mode)) {
        result.unsupported = "no tiles to draw";
        return result;
    }
    const std::vector<SlotTile>& tiles = tilesOfMode->second;
    result.reels = static_cast<int>(level.rowCountsPerReel.at(mode)->size());
    result.unsupported = dependentCellFeature(tiles);
    if (!result.computed()) {
        return result;
    }
    std::map<RowKey, ExactPayRow> rows;
    computeLines(level, mode, tiles, result, rows);
    // Each step runs only while the earlier ones found nothing unsupported, so the first reason is
    // the one reported and is not overwritten.
    if (result.computed()) {
        computeGridPays(level, mode, tiles, result, rows);
    }
    if (result.computed()) {
        computeTriggers(level, mode, tiles, result);
    }
    if (result.computed()) {
        computeHitFrequency(level, mode, tiles, result);
    }
    // The map hands the rows over in RowKey order. Rows gathered before a later step gave up are
    // included as well.
    for (auto& [key, row] : rows) {
        result.rows.push_back(row);
    }
    return result;
}

ExactMachine computeExactMachine(const LevelData& level) {
    ExactMachine machine;
    for (GameMode mode : level.gameModes) {
        if (mode != GameMode::BonusGame) {
            machine.modes.push_back(computeExactMode(level, mode));
        }
    }
    // Returns pointers into machine.modes, which is why it is used only after the loop above has
    // filled it: another push_back could move the elements.
    auto modeFigures = [&](GameMode mode) -> const ExactMode* {
        for (const ExactMode& m : machine.modes) {
            if (m.mode == mode) {
                return &m;
            }
        }
        return nullptr;
    };
    const ExactMode* base = modeFigures(GameMode::Default);
    if (base == nullptr || !base->computed()) {
        machine.unsupported.push_back(
            "Default: " + (base == nullptr ? std::string("no such mode") : base->unsupported));
        return machine;
    }
    // Set before the triggers are examined, so the base game figures stay usable when something
    // about the free spins or other modes ends the calculation early.
    machine.baseComputed = true;
    machine.baseLines = base->lineReturn;
    machine.baseScatter = base->scatterReturn;

    const ExactTrigger* freeSpinTrigger = nullptr;
    for (const ExactTrigger& trigger : base->triggers) {
        if (trigger.target == GameMode::FreeSpin) {
            if (freeSpinTrigger != nullptr) {
                machine.unsupported.push_back(
                    "Default: more than one trigger starts free spins (their spins add up only "
                    "when they fire apart)");
                return machine;
            }
            freeSpinTrigger = &trigger;
        } else if (trigger.target == GameMode::BonusGame) {
            machine.bonusTriggers.emplace_back(trigger.bonusGame, trigger.probability);
        } else if (trigger.probability > 0.0) {
            machine.unsupported.push_back("Default: a trigger into " + modeText(trigger.target) +
                                          ", whose rounds have no end");
            return machine;
        }
    }
    if (freeSpinTrigger == nullptr || !(freeSpinTrigger->probability > 0.0)) {
        // Free spins that can never start contribute nothing, so they count as computed without
        // looking at the FreeSpin mode.
        machine.freeSpinsComputed = true;
        return machine;
    }
    machine.freeSpinsPresent = true;
    machine.freeSpinTriggerChance = freeSpinTrigger->probability;
    // The average of a hidden selection replaces the trigger's own spin count when there is one.
    machine.freeSpinsGranted =
        freeSpinTrigger->hiddenSelectionSpins.value_or(freeSpinTrigger->expectedFreeSpins);
    const ExactMode* freeSpins = modeFigures(GameMode::FreeSpin);
    if (freeSpins == nullptr || !freeSpins->computed()) {
        machine.unsupported.push_back("FreeSpin: " + (freeSpins == nullptr
                                                          ? std::string("no such mode")
                                                          : freeSpins->unsupported));
        return machine;
    }
    for (const ExactTrigger& trigger : freeSpins->triggers) {
        if (trigger.target == GameMode::FreeSpin) {
            // A retrigger adds its spins to the round (a hidden selection is only offered
            // when a round starts).
            machine.retriggerSpinsPerSpin += trigger.probability * trigger.expectedFreeSpins;
        } else if (trigger.probability > 0.0) {
            machine.unsupported.push_back("FreeSpin: a trigger into " + modeText(trigger.target) +
                                          " during free spins");
            return machine;
        }
    }
    machine.freeSpinsComputed = true;
    // Each free spin adds r spins on average, so a round of N spins lasts N / (1 - r) spins
    // (Wald); with r >= 1, or a start that grants no spins to count down, it has no end.
    const double r = machine.retriggerSpinsPerSpin;
    // A possible start without spins makes the round endless even if the average is positive,
    // since any chance of an endless round makes the mean length infinite.
    machine.roundEndless =
        r >= 1.0 || freeSpinTrigger->grantsNoFreeSpins || !(machine.freeSpinsGranted > 0.0);
    if (machine.roundEndless) {
        machine.roundLength = INFINITY;
        // Written out case by case because multiplying infinity by a zero return would give NaN;
        // an endless round that pays nothing is worth 0.
        machine.roundWin = freeSpins->reelReturn() > 0.0 ? INFINITY : 0.0;
        machine.freeSpinReturn = machine.roundWin > 0.0 ? INFINITY : 0.0;
        return machine;
    }
    // 10 granted spins with r = 0.2 last 12.5 on average. At a return of 0.8 per spin the round
    // wins 10, and a trigger chance of 0.01 makes that 0.1 per base spin.
    machine.roundLength = machine.freeSpinsGranted / (1.0 - r);
    machine.roundWin = machine.roundLength * freeSpins->reelReturn();
    machine.freeSpinReturn = machine.freeSpinTriggerChance * machine.roundWin;
    return machine;
}

}  // namespace slotsim
