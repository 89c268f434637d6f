#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "game/slot/CumulativeWeights.h"
#include "game/slot/LineGeometry.h"
#include "game/slot/SlotTypes.h"

struct SlotTile;
struct LevelData;
class WinRuleByCountPerWinline;

// How a tile's win rule finds its wins: a line rule anchored at the left or right end of a
// line, anywhere on it, never on a line; a rule of another kind; or no rule at all.
enum class WinRuleKind : std::uint8_t { None, LineLeft, LineRight, LineAnywhere, LineNever, Other };

// What the spin path needs of one tile of a mode, read once from its flag records and rule.
// The pointers lead into the tile's shared flag record and rule, never into the level's tile
// vectors, so they stay valid for copies of the level definition too.
struct CompiledTile {
    const std::vector<int>* stackHeights = nullptr;      // null: not stacked (or no heights)
    const WinRuleByCountPerWinline* lineRule = nullptr;  // null unless a line rule
    int multiplierProbability = 0;                       // percent, when hasMultiplier
    int minimumLineCount = 0;                            // the line rule's smallest count
    WinRuleKind winKind = WinRuleKind::None;
    bool singleStack = false;
    bool hasMultiplier = false;
    bool teased = false;  // weighted by the teaser strip multiplier
    // Neither stacked, single-stacked nor with a multiplier: the draw is the whole tile, one
    // cell high, with no further draw.
    bool drawnWhole = false;
    // May stand in for a mystery tile: none of mystery, ruby, no-wild-substitution, stacked,
    // single-stacked, expanding, single-expanding.
    bool mysteryCandidate = false;
};

// One mode's tiles prepared once when the level loads, in the layout the generator and the
// win detector read: per tile index its draw data and rule kind, the mode's weighted draws,
// and the mode's flags as bit masks of tile indices. Immutable after compileMode.
struct CompiledMode {
    std::vector<CompiledTile> tiles;  // parallel to the mode's tiles
    // tiles[i].lineRule by index, contiguous for the win detector's per-line loops.
    std::vector<const WinRuleByCountPerWinline*> lineRules;

    std::vector<std::pair<int, float>> weights;  // (tile id, probability), level order
    double totalWeight = 0.0;
    CumulativeWeights draw;
    std::vector<std::size_t> mysteryCandidates;  // tile indices, level order
    std::vector<std::pair<int, float>> mysteryWeights;
    double mysteryTotalWeight = 0.0;
    CumulativeWeights mysteryDraw;

    bool plainTiles = true;        // no tile stacked, single-stacked or with a multiplier
    bool hasMysteryTiles = false;  // any tile with the mystery flag (or the ruby flag)
    bool hasRubyTiles = false;
    bool hasShortTile = false;  // some tile can be drawn one cell high

    // The masks hold only when `indexed`: every tile sits at its own index (as the parser
    // lays them out) and there are at most 64 of them.
    bool indexed = false;
    std::uint64_t wildTiles = 0;
    std::uint64_t rubyTiles = 0;
    std::uint64_t noSubstituteTiles = 0;
    std::uint64_t expandingTiles = 0;
    std::uint64_t stickyTiles = 0;
    std::uint64_t leftLineTiles = 0;
    std::uint64_t rightLineTiles = 0;
    std::uint64_t anywhereLineTiles = 0;
    std::uint64_t otherRuleTiles = 0;  // a rule that is not a line rule

    // The smallest count every left-anchored line tile needs, when they all share one above
    // 1 (then a left candidate must match each of the first that many reels); else 0.
    int leftRunLength = 0;
    // How the win detector walks the lines in this mode, chosen here once: by the cell each
    // line starts on when the only line rules are left-anchored with a shared run length
    // (most lines then fall away with their first cell); by reel masks of lines when every
    // line rule counts left to right, right to left or anywhere on a line (all lines at once,
    // where the grid's lines are of one length and at most 64); else line by line.
    enum class LineWalk : std::uint8_t { LineByLine, LeftByFirstCell, ByReelMasks };
    LineWalk lineWalk = LineWalk::LineByLine;

    // Per trigger of the mode (in the level's order): the tiles carrying its tile id, as a
    // mask of indices (when indexed), so a grid's trigger tiles are found by mask.
    std::vector<std::uint64_t> triggerTiles;

    // The mode's winlines over a grid of its rows per reel. `lineWinlines` names the lines it
    // was made from (the level's shared list, the same object in copies of the definition);
    // null when the mode has no rows or lines.
    LineGeometry lines;
    std::vector<int> lineRowCounts;
    const Winlines* lineWinlines = nullptr;
};

struct Trigger;

// Prepares one mode's tiles (and its triggers, when given); the result keeps no pointer to
// either.
CompiledMode compileMode(const std::vector<SlotTile>& tiles,
                         const std::vector<Trigger>* triggers = nullptr);
// The line geometry of a mode (see CompiledMode::lines) into `mode`.
void compileLines(const std::vector<int>& rowCounts, const Winlines& winlines, CompiledMode& mode);
// Every mode of a level; the level manager keeps the result in the level definition.
std::map<GameMode, CompiledMode> compileModes(const LevelData& level);
