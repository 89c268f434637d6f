#pragma once

#include <array>
#include <vector>

#include "game/slot/IOutcomeStorage.h"
#include "game/slot/LevelData.h"
#include "game/slot/SlotGrid.h"
#include "game/slot/TileGenerator.h"
#include "game/slot/TileMask.h"
#include "game/slot/WinData.h"
#include "game/slot/WinDataRecycler.h"
#include "game/slot/WinlineAlgorithms.h"

class WinRuleByCountPerWinline;

// Finds every paying combination of a grid, expands winning expanding tiles, applies
// multipliers and reports the wins.
class WinDetector {
public:
    explicit WinDetector(IOutcomeStorage& outcomeStorage) : m_outcomeStorage(outcomeStorage) {}

    void setWinlines(const Winlines* winlines) { m_winlines = winlines; }
    void detectWins(SlotGrid& grid, const std::vector<MultiplierTile>& multipliers);
    // The current mode's tiles and their compiled table (the spinner sets them on every mode
    // change): grids of them take each tile's rule kind and flags from the table.
    void setModeTiles(const std::vector<SlotTile>* tiles, const CompiledMode* compiled);

    const std::vector<WinData>& getWinDataArray() const { return m_winDataArray; }
    const std::vector<ExpandedTile>& getExpandedTiles() const { return m_expandedTiles; }
    std::vector<std::vector<int>> getLineBasedWins() const;
    // The distinct non-ruby tiles of the grid as the last evaluation left it (after expansion).
    const std::vector<const SlotTile*>& getUniqueTiles() const { return m_uniqueTiles; }
    // True when the last evaluation saw every cell and no ruby among them, so a ruby search
    // of the same grid would find nothing.
    bool rubiesKnownAbsent() const { return m_rubiesKnownAbsent; }
    // The same for tiles with the sticky flag (expansion only copies tiles already there).
    bool stickyTilesKnownAbsent() const { return m_stickyTilesKnownAbsent; }

private:
    void checkForWin(const SlotGrid& grid);
    // The line-rule tiles of a grid that may win, as masks of tile indices, and how to walk
    // the lines for them.
    struct LineCandidates {
        std::uint64_t left = 0;  // left-anchored, already cut to those reaching their count
        std::uint64_t right = 0;
        std::uint64_t anywhere = 0;
        bool runFilter = false;    // cut left candidates per line by leftRunMask
        bool allMasks = false;     // right and anywhere candidates need the full masks
        bool byFirstCell = false;  // left candidates only: walk the lines by first cell
    };
    // A tile of the mode by index: the mode's own vector, or an array filled per grid.
    struct TilesFromBase {
        const SlotTile* base;
        const SlotTile* operator()(int index) const { return base + index; }
    };
    struct TilesFromArray {
        const SlotTile* const* tiles;
        const SlotTile* operator()(int index) const { return tiles[index]; }
    };
    // Appends every line win of the candidates to m_collected, line by line.
    template <typename TileAt>
    void collectLineWins(const LineCandidates& candidates,
                         const WinRuleByCountPerWinline* const* lineRules, TileAt tileAt,
                         const Winlines& winlines);
    template <typename TileAt>
    void appendLeftWinsByFirstCell(std::uint64_t reachingLeftTiles,
                                   const WinRuleByCountPerWinline* const* lineRules, TileAt tileAt,
                                   const Winlines& winlines);
    void filterWinData(std::vector<WinData>& wins);
    bool expandIfNecessary(SlotGrid& grid);
    void sortWinsByCredits();
    void applyWinMultipliers(const std::vector<MultiplierTile>& multipliers, const SlotGrid& grid);

    const Winlines* m_winlines = nullptr;
    IOutcomeStorage& m_outcomeStorage;
    std::vector<WinData> m_winDataArray;
    std::vector<ExpandedTile> m_expandedTiles;
    std::vector<WinData> m_collected;
    std::vector<const SlotTile*> m_uniqueTiles;
    std::vector<const SlotTile*> m_otherRuleTiles;
    LineCells m_lineCells;
    WinDataRecycler m_winRecycler;
    bool m_rubiesKnownAbsent = false;
    bool m_stickyTilesKnownAbsent = false;
    const SlotTile* m_modeTiles = nullptr;  // with m_mode: the current mode's tiles
    const CompiledMode* m_mode = nullptr;   // null unless indexed
};

class RubyDetector {
public:
    explicit RubyDetector(IOutcomeStorage& outcomeStorage) : m_outcomeStorage(outcomeStorage) {}
    void detectRubies(const SlotGrid& grid) const;

private:
    IOutcomeStorage& m_outcomeStorage;
    mutable std::vector<TilePosition> m_positions;
};
