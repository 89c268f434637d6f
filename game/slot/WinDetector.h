#pragma once

#include <array>
#include <vector>

#include "game/slot/IOutcomeStorage.h"
#include "game/slot/LevelData.h"
#include "game/slot/LineScan.h"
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
    const std::vector<const SlotTile*>& getUniqueTiles() const;
    // When the last evaluation saw only the current mode's tiles: those unique tiles as a mask
    // of their indices in the mode (the same set, without making the list).
    bool uniqueTilesAsModeMask() const {
        return m_mode != nullptr && m_lineScan.scannedModeTiles();
    }
    std::uint64_t uniqueModeTileMask() const { return m_lineScan.uniqueMask(); }
    const SlotTile* getModeTiles() const { return m_modeTiles; }
    const CompiledMode* getCompiledMode() const { return m_mode; }
    // True when the last evaluation saw every cell and no ruby among them, so a ruby search
    // of the same grid would find nothing.
    bool rubiesKnownAbsent() const { return m_rubiesKnownAbsent; }
    // The same for tiles with the sticky flag (expansion only copies tiles already there).
    bool stickyTilesKnownAbsent() const { return m_stickyTilesKnownAbsent; }

private:
    // The tiles on a grid that may pay, by how their rule finds wins (masks of tile
    // indices), and how the lines are walked for them.
    struct WinCandidates {
        std::uint64_t left = 0;  // left-anchored line rules
        std::uint64_t right = 0;
        std::uint64_t anywhere = 0;
        int runLength = 0;            // > 1: left candidates must match this many reels
        bool otherLineRules = false;  // line rules among m_otherRuleTiles
        CompiledMode::LineWalk walk = CompiledMode::LineWalk::LineByLine;
        const WinRuleByCountPerWinline* const* lineRules = nullptr;  // by tile index

        bool needsAllMasks() const { return right != 0 || anywhere != 0 || otherLineRules; }
    };
    // A tile by index: the mode's own vector, or the array gridCandidates filled.
    struct TilesFromBase {
        const SlotTile* base;
        const SlotTile* operator()(int index) const { return base + index; }
    };
    struct TilesFromArray {
        const SlotTile* const* tiles;
        const SlotTile* operator()(int index) const { return tiles[index]; }
    };

    // The stages of one evaluation, in order:
    void checkForWin(const SlotGrid& grid);
    // Cell scan: tile bits, the distinct tiles, whether rubies or stickies can be present.
    void scanGrid(const SlotGrid& grid);
    // Candidates of a grid of the mode's tiles, from the compiled table; fills
    // m_otherRuleTiles.
    WinCandidates modeCandidates();
    // Candidates of any other grid, tile by tile (the general path); fills m_otherRuleTiles
    // and the per-grid rule and tile arrays.
    WinCandidates gridCandidates();
    // The line masks the candidates' walk reads.
    static LineMaskRequest maskRequestFor(const WinCandidates& candidates);
    // The left candidates that can reach their run length on some line.
    std::uint64_t reachingLeftTiles(const WinCandidates& candidates) const;
    // Line collection: every line win of the candidates into m_collected, line by line.
    template <typename TileAt>
    void collectLineWins(const WinCandidates& candidates, TileAt tileAt, const Winlines& winlines);
    // The same for LineWalk::LeftByFirstCell modes, by first cell (WinDetectorLeftWalk.cpp).
    void appendLeftWinsByFirstCell(std::uint64_t reachingLeftTiles, const Winlines& winlines);
    // The same for LineWalk::ByReelMasks modes, all lines at once (WinDetectorReelMasks.cpp).
    void appendLineWinsByReelMasks(const WinCandidates& candidates, const Winlines& winlines);
    // Filtering: the best win per line, the other wins kept, into m_winDataArray.
    void filterWinData(std::vector<WinData>& wins);
    // Expansion (after ordering the wins by credits), then the caller evaluates again.
    bool expandIfNecessary(SlotGrid& grid);
    // Ordering: wins by credits, highest first, stable.
    void sortWinsByCredits();
    // Multipliers of the tiles on each line win.
    void applyWinMultipliers(const std::vector<MultiplierTile>& multipliers, const SlotGrid& grid);

    const Winlines* m_winlines = nullptr;
    IOutcomeStorage& m_outcomeStorage;
    std::vector<WinData> m_winDataArray;
    std::vector<ExpandedTile> m_expandedTiles;
    std::vector<WinData> m_collected;
    // Made on demand for a grid of mode tiles (m_uniqueTilesPending), at once otherwise.
    mutable std::vector<const SlotTile*> m_uniqueTiles;
    mutable bool m_uniqueTilesPending = false;
    std::vector<const SlotTile*> m_otherRuleTiles;
    // Where the winlines lie on the grid (geometry), and what the last evaluation's scan
    // found on them (rewritten by every evaluation).
    LineCells m_lineCells;
    LineScan m_lineScan;
    WinDataRecycler m_winRecycler;
    bool m_rubiesKnownAbsent = false;
    bool m_stickyTilesKnownAbsent = false;
    // Scratch of gridCandidates: only entries of the candidates' bits are meaningful.
    std::array<const WinRuleByCountPerWinline*, tilemask::kMaxTiles> m_gridLineRules{};
    std::array<const SlotTile*, tilemask::kMaxTiles> m_gridTilesByIndex{};
    // Scratch of appendLineWinsByReelMasks: per tile index (and one slot for empty cells),
    // per place on the lines, the lines whose cell there holds the tile; and the wins found,
    // keyed by line and tile index.
    std::vector<std::uint64_t> m_tileLinesByPlace;
    std::vector<std::pair<std::uint32_t, int>> m_reelMaskWins;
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
