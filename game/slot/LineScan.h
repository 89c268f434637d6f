#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/slot/CompiledMode.h"
#include "game/slot/LevelData.h"
#include "game/slot/SlotGrid.h"
#include "game/slot/TileMask.h"
#include "game/slot/WinlineAlgorithms.h"

// Which per-line masks an evaluation needs (see LineScan::buildLineMasks).
struct LineMaskRequest {
    bool allMasks = true;   // also the right-end masks and the masks of all tiles on a line
    int runLength = 0;      // > 1: also runReach() and leftRunMask() for runs that long
    bool leftMasks = true;  // the left-end masks (false: callers use leftAnchorMaskOf)
};

// One evaluation's scratch over a grid's winlines: what each cell holds, the distinct tiles
// among them, and which tiles each line can pay at all, as masks of tile indices. Owned by
// the win detector and rewritten by every evaluation; the geometry is the LineCells given to
// buildLineMasks, which must outlive the reads that follow.
class LineScan {
public:
    LineScan() = default;
    // Not copied: it points at the line cells it was built over.
    LineScan(const LineScan&) = delete;
    LineScan& operator=(const LineScan&) = delete;

    // scanCells() then, over `lines` chosen for this grid, buildLineMasks(): `allMasks` also
    // fills the masks of all tiles on a line and of the right-end runs.
    void build(const SlotGrid& grid, const Winlines& winlines, LineCells& lines,
               bool allMasks = true) {
        scanCells(grid);
        lines.select(grid, winlines);
        buildLineMasks(grid, lines, LineMaskRequest{allMasks, 0, true});
    }
    // One pass over the grid's cells: each cell's tile bit and wild flag, and the distinct
    // tiles, the rubies and the tiles wilds may not stand in for among them.
    void scanCells(const SlotGrid& grid);
    // The current mode's tiles and their compiled table: a grid holding only those tiles takes
    // their flags from the table's masks. Null (or a table that is not indexed): none.
    void setModeTiles(const std::vector<SlotTile>* tiles, const CompiledMode* compiled);
    // The last scan found only tiles of the mode tiles (then in index order, pointer order).
    bool scannedModeTiles() const { return m_scannedModeTiles; }
    // The per-line masks over the scanned cells that `request` names, for `lines` already
    // selected for the scanned grid. With a run length k > 1 it also prepares runReach() and
    // leftRunMask() for runs of k cells from the left. Without left masks (only asked for
    // without all masks) callers ask leftAnchorMaskOf.
    void buildLineMasks(const SlotGrid& grid, const LineCells& lines,
                        const LineMaskRequest& request);

    // The line cells the masks were built over.
    const LineCells& lines() const { return *m_lines; }
    std::size_t lineCount() const { return m_lines->lineCount(); }
    LineView line(std::size_t line) const { return m_lines->line(line); }
    // False only when the tile is certainly not on the line; every winline algorithm needs
    // the tile itself on the line to match, so such lines can be skipped.
    bool mayHold(std::size_t line, const SlotTile* tile) const;
    // The tiles on a line as a mask of their indices; complete only when allTilesMasked().
    std::uint64_t tileMask(std::size_t line) const { return m_tileMasks[line]; }
    // The only tiles that can match from the left end (right end): the run of wilds there
    // and the first other tile after it. A tile that matches from an end must be in that run.
    std::uint64_t leftAnchorMask(std::size_t line) const { return m_leftMasks[line]; }
    std::uint64_t rightAnchorMask(std::size_t line) const { return m_rightMasks[line]; }
    // The same three masks of every line, indexed by line, for loops over all lines; valid
    // until the next buildLineMasks.
    const std::uint64_t* leftAnchorMasks() const { return m_leftMasks.data(); }
    const std::uint64_t* rightAnchorMasks() const { return m_rightMasks.data(); }
    const std::uint64_t* tileMasks() const { return m_tileMasks.data(); }
    // leftAnchorMask computed for one line from the scanned cells.
    std::uint64_t leftAnchorMaskOf(std::size_t line) const;
    std::uint64_t cellBit(int cell) const { return m_cellBits[cell]; }
    bool cellIsWild(int cell) const { return m_cellWild[cell] != 0; }
    // cellBit() and cellIsWild() of every flat cell, for loops over all cells.
    const std::uint64_t* cellBits() const { return m_cellBits.data(); }
    const std::uint8_t* cellWild() const { return m_cellWild.data(); }
    // A tile counting at least `runLength` from the left end must match each of the first
    // `runLength` cells, so it is in this mask (all bits when no run length was asked for).
    std::uint64_t leftRunMask(std::size_t line) const;
    // The same for any line at all: the tiles matched somewhere on each of the first
    // `runLength` reels.
    std::uint64_t runReach() const { return m_runReach; }
    bool allTilesMasked() const { return m_allTilesMasked; }

    // From the last scan, when allTilesMasked() and uniqueTilesKnown(): the distinct non-ruby
    // tiles in index order, and whether any ruby tile lies on the grid.
    bool uniqueTilesKnown() const { return m_allTilesMasked && !m_indexClash; }
    void appendUniqueTiles(std::vector<const SlotTile*>& out) const;
    bool hasRubies() const { return m_hasRubies; }
    std::uint64_t uniqueMask() const { return m_uniqueMask; }
    // Whether any tile on the grid (rubies included) expands, or sticks.
    bool hasExpandingTiles() const { return m_hasExpandingTiles; }
    bool hasStickyTiles() const { return m_hasStickyTiles; }

private:
    // scanCells for a grid of mode tiles; false (nothing decided) when a cell holds another.
    bool scanModeCells(const std::vector<const SlotTile*>& flat);
    void buildLeftMasksReelByReel();
    void buildRightAndTileMasksReelByReel();

    static inline const LineCells kNoLineCells{};
    const LineCells* m_lines = &kNoLineCells;
    // The lines' fields the per-line masks read, copied from m_lines when built.
    const int* m_gatherData = nullptr;
    const int* m_lengthData = nullptr;
    std::size_t m_stride = 0;

    std::vector<std::uint64_t> m_tileMasks;
    std::vector<std::uint64_t> m_leftMasks;
    std::vector<std::uint64_t> m_rightMasks;
    std::vector<std::uint64_t> m_cellBits;  // per flat grid cell
    std::vector<std::uint8_t> m_cellWild;   // per flat grid cell
    bool m_allTilesMasked = true;
    bool m_hasAllMasks = false;
    bool m_indexClash = false;  // two different tiles with one index (mixed modes)
    bool m_hasRubies = false;
    bool m_scannedModeTiles = false;
    const SlotTile* m_modeTiles = nullptr;
    std::size_t m_modeTileCount = 0;
    const CompiledMode* m_mode = nullptr;  // with m_modeTiles
    bool m_hasExpandingTiles = false;
    bool m_hasStickyTiles = false;
    std::uint64_t m_uniqueMask = 0;        // non-ruby tiles on the grid
    std::uint64_t m_noSubstituteMask = 0;  // of those, the ones wilds do not stand in for
    std::array<const SlotTile*, tilemask::kMaxTiles> m_tilesByIndex{};
    std::vector<std::uint64_t> m_cellMatches;  // per flat cell: the tiles it matches
    int m_runLength = 0;
    std::uint64_t m_runReach = ~std::uint64_t{0};
};

inline std::uint64_t LineScan::leftRunMask(std::size_t line) const {
    if (m_runLength <= 1) {
        return ~std::uint64_t{0};
    }
    if (m_runLength > m_lengthData[line]) {
        return 0;
    }
    const int* gather = &m_gatherData[line * m_stride];
    std::uint64_t run = m_cellMatches[gather[0]];
    for (int reel = 1; reel < m_runLength; ++reel) {
        run &= m_cellMatches[gather[reel]];
    }
    return run;
}

inline bool LineScan::mayHold(std::size_t line, const SlotTile* tile) const {
    return !m_hasAllMasks || !tilemask::fits(tile) ||
           (m_tileMasks[line] & tilemask::bit(tile)) != 0;
}
