/*
 * Flattens a level's tile definitions into per-tile records, weight lists and bit masks, so that
 * flags and rule types are examined at load and not on each spin. compileModes drives the work:
 * for each mode with tiles, compileMode compiles the tiles, picks the line walk and builds the
 * draws, then compileLines adds the geometry if the mode has both rows and winlines. The masks,
 * the line walk and the trigger masks all depend on `indexed`, which must be settled over the
 * whole tile list before they are used.
 */
#include "game/slot/CompiledMode.h"

#include <algorithm>
#include <bit>
#include <typeinfo>

#include "game/slot/LevelData.h"
#include "game/slot/TileMask.h"
#include "game/slot/WinRules.h"

namespace {
// Plain stacking takes precedence when a tile has both records. The pointer leads into the flag
// record, which must outlive its use.
const std::vector<int>* stackHeightsOf(const ExtraflagsContainer& flags) {
    if (flags.stacked) {
        return &flags.stacked->heights;
    }
    if (flags.stackedSingle) {
        return &flags.stackedSingle->heights;
    }
    return nullptr;
}

WinRuleKind kindOf(const WinRuleByCountPerWinline& rule) {
    switch (rule.getAlgorithm().anchor()) {
        case IWinlineAlgorithm::eAnchor::Left:
            return WinRuleKind::LineLeft;
        case IWinlineAlgorithm::eAnchor::Right:
            return WinRuleKind::LineRight;
        case IWinlineAlgorithm::eAnchor::Anywhere:
            return WinRuleKind::LineAnywhere;
        case IWinlineAlgorithm::eAnchor::Never:
            break;
    }
    return WinRuleKind::LineNever;
}

CompiledTile compileTile(const SlotTile& tile) {
    const ExtraflagsContainer& flags = tile.extraFlags;
    CompiledTile out;
    const std::vector<int>* heights = stackHeightsOf(flags);
    // An empty height list counts as no stacking here, yet `singleStack` looks only at the record,
    // so a single-stacked tile with no heights is still not `drawnWhole`.
    out.stackHeights = heights != nullptr && !heights->empty() ? heights : nullptr;
    out.singleStack = flags.stackedSingle != nullptr;
    out.hasMultiplier = flags.multiplier != nullptr;
    out.multiplierProbability = flags.multiplier ? flags.multiplier->probability : 0;
    out.drawnWhole = out.stackHeights == nullptr && !out.singleStack && !out.hasMultiplier;
    out.teased = flags.anyExtraFlagConfigured || tile.isHighestPaying;
    out.mysteryCandidate =
        !(flags.mystery || flags.ruby || flags.notSubstituteWild || flags.stacked ||
          flags.stackedSingle || flags.expanding || flags.expandingSingle);
    if (tile.winRule) {
        out.lineRule = tile.winRule->asLineRule();
        out.winKind = out.lineRule != nullptr ? kindOf(*out.lineRule) : WinRuleKind::Other;
        out.minimumLineCount = out.lineRule != nullptr ? out.lineRule->minimumCount() : 0;
    }
    return out;
}

// Whether the rule counts with one of the three counting algorithms exactly, as the walk by
// reel masks reproduces them.
bool countedByReelMasks(const WinRuleByCountPerWinline& rule) {
    // typeid compares the dynamic type, so a class derived from one of these three is refused even
    // if it reports the same anchor.
    const IWinlineAlgorithm& algorithm = rule.getAlgorithm();
    return typeid(algorithm) == typeid(LeftToRightAlgorithm) ||
           typeid(algorithm) == typeid(RightToLeftAlgorithm) ||
           typeid(algorithm) == typeid(NonConsecutiveAlgorithm);
}

// A tile without heights is one cell high, so it qualifies; heights 2 and 3 do not, while 1 and 3
// do.
bool canBeShort(const SlotTile& tile) {
    const std::vector<int>* heights = stackHeightsOf(tile.extraFlags);
    return heights == nullptr || heights->empty() ||
           std::find(heights->begin(), heights->end(), 1) != heights->end();
}
}  // namespace

CompiledMode compileMode(const std::vector<SlotTile>& tiles, const std::vector<Trigger>* triggers) {
    CompiledMode mode;
    // Settled before the loop, because the shift by `i` below is only defined while tile indices
    // fit in a 64-bit mask.
    mode.indexed = tiles.size() <= static_cast<std::size_t>(tilemask::kMaxTiles);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const SlotTile& tile = tiles[i];
        const ExtraflagsContainer& flags = tile.extraFlags;
        const CompiledTile& compiled = mode.tiles.emplace_back(compileTile(tile));
        mode.lineRules.push_back(compiled.lineRule);
        // The running total in level order, as the draw's running sums are kept.
        mode.weights.emplace_back(tile.id, tile.probability);
        mode.totalWeight += tile.probability;
        mode.hasShortTile = mode.hasShortTile || canBeShort(tile);
        mode.plainTiles =
            mode.plainTiles && !flags.stacked && !flags.stackedSingle && !flags.multiplier;
        mode.hasMysteryTiles = mode.hasMysteryTiles || flags.mystery;
        mode.hasRubyTiles = mode.hasRubyTiles || flags.ruby;
        if (compiled.mysteryCandidate) {
            mode.mysteryCandidates.push_back(i);
            mode.mysteryWeights.emplace_back(tile.id, tile.probability);
            mode.mysteryTotalWeight += tile.probability;
        }

        // Once false it stays false for the remaining tiles. Bits set by earlier tiles are not
        // cleared, so masks mean nothing without checking `indexed`.
        mode.indexed = mode.indexed && tile.indexInMode == static_cast<int>(i);
        if (!mode.indexed) {
            continue;
        }
        const std::uint64_t bit = std::uint64_t{1} << i;
        mode.wildTiles |= flags.wild ? bit : 0;
        mode.rubyTiles |= flags.ruby ? bit : 0;
        mode.noSubstituteTiles |= flags.notSubstituteWild ? bit : 0;
        mode.expandingTiles |= flags.isExpanding() ? bit : 0;
        mode.stickyTiles |= flags.sticky ? bit : 0;
        switch (compiled.winKind) {
            case WinRuleKind::LineLeft:
                mode.leftLineTiles |= bit;
                break;
            case WinRuleKind::LineRight:
                mode.rightLineTiles |= bit;
                break;
            case WinRuleKind::LineAnywhere:
                mode.anywhereLineTiles |= bit;
                break;
            case WinRuleKind::Other:
                mode.otherRuleTiles |= bit;
                break;
            case WinRuleKind::None:
            case WinRuleKind::LineNever:
                break;
        }
    }
    if (mode.indexed) {
        int shared = 0;
        bool differ = false;
        for (std::size_t i = 0; i < mode.tiles.size(); ++i) {
            if (((mode.leftLineTiles >> i) & 1) == 0) {
                continue;
            }
            const int count = mode.tiles[i].minimumLineCount;
            // `differ` stays set once two counts disagree, so 3, 2, 3 gives a run length of 0
            // although the last count equals the first. Counts 3, 3 give 3, and 1, 1 give 0.
            differ = differ || (shared != 0 && shared != count);
            shared = count;
        }
        mode.leftRunLength = !differ && shared > 1 ? shared : 0;
        const bool onlyLeft = mode.rightLineTiles == 0 && mode.anywhereLineTiles == 0;
        const std::uint64_t lineTiles =
            mode.leftLineTiles | mode.rightLineTiles | mode.anywhereLineTiles;
        bool allCounted = lineTiles != 0;
        // Visits only the set bits, as rest - 1 clears the lowest: for binary 1010 it checks tile
        // 1, then tile 3. Each such tile has a line rule, since only line kinds set these masks.
        for (std::uint64_t rest = lineTiles; rest != 0; rest &= rest - 1) {
            allCounted =
                allCounted && countedByReelMasks(*mode.tiles[std::countr_zero(rest)].lineRule);
        }
        // Tested first, so a left-only mode with a shared run takes this walk even when the reel
        // masks would also fit.
        if (onlyLeft && mode.leftRunLength > 1) {
            mode.lineWalk = CompiledMode::LineWalk::LeftByFirstCell;
        } else if (allCounted) {
            mode.lineWalk = CompiledMode::LineWalk::ByReelMasks;
        } else {
            mode.lineWalk = CompiledMode::LineWalk::LineByLine;
        }
    }
    if (mode.indexed && triggers != nullptr) {
        for (const Trigger& trigger : *triggers) {
            // Tiles sharing an id each add a bit: ids 7, 9, 7 with trigger tile 7 give binary 101.
            // A trigger with no matching tile still pushes 0, keeping the list parallel to the
            // triggers.
            std::uint64_t carriers = 0;
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                carriers |= tiles[i].id == trigger.tileId ? std::uint64_t{1} << i : 0;
            }
            mode.triggerTiles.push_back(carriers);
        }
    }
    // Built once per level and drawn from every spin: worth the word guide.
    mode.draw.build(mode.weights, mode.totalWeight, true);
    mode.mysteryDraw.build(mode.mysteryWeights, mode.mysteryTotalWeight, true);
    return mode;
}

void compileLines(const std::vector<int>& rowCounts, const Winlines& winlines, CompiledMode& mode) {
    // The reel starts as the grid lays them out (SlotGrid::configure).
    std::vector<int> reelStarts;
    // Each reel starts where the previous one ends: row counts 3, 4, 3 give starts 0, 3, 7.
    int start = 0;
    for (int rows : rowCounts) {
        reelStarts.push_back(start);
        start += rows;
    }
    mode.lines = buildLineGeometry(reelStarts, winlines);
    mode.lineRowCounts = rowCounts;
    // Only the address is kept, so the winlines must outlive the mode.
    mode.lineWinlines = &winlines;
}

std::map<GameMode, CompiledMode> compileModes(const LevelData& level) {
    std::map<GameMode, CompiledMode> modes;
    // The tile map decides which modes exist; one that has only triggers, rows or winlines gets no
    // entry.
    for (const auto& [mode, tiles] : level.tiles) {
        const auto triggers = level.triggers.find(mode);
        CompiledMode compiled =
            compileMode(tiles, triggers != level.triggers.end() ? &triggers->second : nullptr);
        const auto rows = level.rowCountsPerReel.find(mode);
        const auto lines = level.winlines.find(mode);
        // Both the map entry and the pointer it holds may be absent; the mode then keeps its
        // default, empty geometry.
        if (rows != level.rowCountsPerReel.end() && rows->second && lines != level.winlines.end() &&
            lines->second) {
            compileLines(*rows->second, *lines->second, compiled);
        }
        modes.emplace(mode, std::move(compiled));
    }
    return modes;
}
