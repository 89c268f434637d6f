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
    // The current mode's tiles (the spinner sets them on every mode change): grids of them
    // take each tile's rule kind and flags from tables built here instead of from the tile.
    void setModeTiles(const std::vector<SlotTile>* tiles);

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
    void appendLeftWinsByFirstCell(std::uint64_t reachingLeftTiles,
                                   const WinRuleByCountPerWinline* const* lineRules,
                                   const SlotTile* const* tilesByIndex, const Winlines& winlines);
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
    bool m_modeTablesReady = false;
    std::uint64_t m_modeLeftTiles = 0;
    std::uint64_t m_modeRightTiles = 0;
    std::uint64_t m_modeAnywhereTiles = 0;
    std::uint64_t m_modeOtherRuleTiles = 0;  // a rule that is not a line rule
    std::array<const SlotTile*, tilemask::kMaxTiles> m_modeTilePointers{};
    std::array<const WinRuleByCountPerWinline*, tilemask::kMaxTiles> m_modeLineRules{};
    std::array<int, tilemask::kMaxTiles> m_modeMinimumCounts{};
};

class RubyDetector {
public:
    explicit RubyDetector(IOutcomeStorage& outcomeStorage) : m_outcomeStorage(outcomeStorage) {}
    void detectRubies(const SlotGrid& grid) const;

private:
    IOutcomeStorage& m_outcomeStorage;
    mutable std::vector<TilePosition> m_positions;
};
