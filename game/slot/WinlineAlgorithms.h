#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "game/slot/CompiledMode.h"
#include "game/slot/LevelData.h"
#include "game/slot/LineGeometry.h"
#include "game/slot/SlotGrid.h"
#include "game/slot/TileMask.h"

// A cell matches tile T when it holds T, or holds a wild and T accepts wild substitution.
inline bool cellMatches(const SlotTile* cell, const SlotTile* tile) {
    return cell == tile ||
           (cell != nullptr && cell->extraFlags.wild && !tile->extraFlags.notSubstituteWild);
}

// One winline of a grid, read through the grid's flat cells without copying them.
struct LineView {
    const SlotTile* const* flat = nullptr;
    const int* gather = nullptr;  // flat index of the line's cell on each reel
    int length = 0;

    const SlotTile* operator[](int reel) const { return flat[gather[reel]]; }
};

// Which per-line masks an evaluation needs (see LineCells::buildLineMasks).
struct LineMaskRequest {
    bool allMasks = true;   // also the right-end masks and the masks of all tiles on a line
    int runLength = 0;      // > 1: also runReach() and leftRunMask() for runs that long
    bool leftMasks = true;  // the left-end masks (false: callers use leftAnchorMaskOf)
};

// Per-evaluation view of a grid's winlines: where each line's cells are, and which tiles
// each line can pay at all, as masks of tile indices.
class LineCells {
public:
    LineCells() = default;
    // Not copied: the geometry may be the object's own.
    LineCells(const LineCells&) = delete;
    LineCells& operator=(const LineCells&) = delete;

    // scanCells() then buildLineMasks(): `allMasks` also fills the masks of all tiles on a
    // line and of the right-end runs, which only some algorithms need.
    void build(const SlotGrid& grid, const Winlines& winlines, bool allMasks = true) {
        scanCells(grid);
        buildLineMasks(grid, winlines, LineMaskRequest{allMasks, 0, true});
    }
    // One pass over the grid's cells: each cell's tile bit and wild flag, and the distinct
    // tiles, the rubies and the tiles wilds may not stand in for among them.
    void scanCells(const SlotGrid& grid);
    // The current mode's tiles and their compiled table: a grid holding only those tiles takes
    // their flags from the table's masks. Null (or a table that is not indexed): none.
    void setModeTiles(const std::vector<SlotTile>* tiles, const CompiledMode* compiled);
    // The last scan found only tiles of the mode tiles (then in index order, pointer order).
    bool scannedModeTiles() const { return m_scannedModeTiles; }
    // The per-line masks over the scanned cells that `request` names. With a run length k > 1
    // it also prepares runReach() and leftRunMask() for runs of k cells from the left.
    // Without left masks (only asked for without all masks) callers ask leftAnchorMaskOf.
    void buildLineMasks(const SlotGrid& grid, const Winlines& winlines,
                        const LineMaskRequest& request);

    std::size_t lineCount() const { return m_lineCount; }
    LineView line(std::size_t line) const {
        return {m_flat, &m_gatherData[line * m_stride], m_lengthData[line]};
    }
    // False only when the tile is certainly not on the line; every winline algorithm needs
    // the tile itself on the line to match, so such lines can be skipped.
    bool mayHold(std::size_t line, const SlotTile* tile) const;
    // The tiles on a line as a mask of their indices; complete only when allTilesMasked().
    std::uint64_t tileMask(std::size_t line) const { return m_tileMasks[line]; }
    // The only tiles that can match from the left end (right end): the run of wilds there
    // and the first other tile after it. A tile that matches from an end must be in that run.
    std::uint64_t leftAnchorMask(std::size_t line) const { return m_leftMasks[line]; }
    std::uint64_t rightAnchorMask(std::size_t line) const { return m_rightMasks[line]; }
    // leftAnchorMask computed for one line from the scanned cells.
    std::uint64_t leftAnchorMaskOf(std::size_t line) const;
    // The distinct cells winlines start on, and the lines starting on each, ascending.
    const std::vector<int>& firstCells() const { return m_geometry->firstCells; }
    std::pair<const std::size_t*, const std::size_t*> linesStartingAt(std::size_t group) const {
        return {m_geometry->linesByFirstCell.data() + m_geometry->firstCellGroupStart[group],
                m_geometry->linesByFirstCell.data() + m_geometry->firstCellGroupStart[group + 1]};
    }
    std::uint64_t cellBit(int cell) const { return m_cellBits[cell]; }
    bool cellIsWild(int cell) const { return m_cellWild[cell] != 0; }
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
    // Points m_geometry at the geometry for this grid and these lines, and sizes the masks.
    void selectGeometry(const SlotGrid& grid, const Winlines& winlines);
    // scanCells for a grid of mode tiles; false (nothing decided) when a cell holds another.
    bool scanModeCells(const std::vector<const SlotTile*>& flat);
    void buildLeftMasksReelByReel();
    void buildRightAndTileMasksReelByReel();

    const SlotTile* const* m_flat = nullptr;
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
    // The lines' cells: the mode's compiled geometry when the grid has the mode's shape and
    // the lines are the mode's, else one made here for the grid's shape and lines.
    const LineGeometry* m_geometry = &kNoLines;
    // The geometry's fields the per-line calls read, copied when it is chosen (one load each
    // instead of two).
    const int* m_gatherData = nullptr;
    const int* m_lengthData = nullptr;
    const int* m_gatherByReelData = nullptr;
    std::size_t m_lineCount = 0;
    std::size_t m_stride = 0;
    int m_uniformLength = 0;
    const LineGeometry* m_modeGeometry = nullptr;
    const Winlines* m_modeGeometryLines = nullptr;
    const std::vector<int>* m_modeGeometryRows = nullptr;
    std::uint64_t m_modeGeometryShapeId = 0;  // the last grid shape found to match it
    LineGeometry m_ownGeometry;
    const Winlines* m_gatherLines = nullptr;
    std::uint64_t m_gatherShapeId = 0;
    static inline const LineGeometry kNoLines{};
    std::vector<std::uint64_t> m_cellMatches;  // per flat cell: the tiles it matches
    int m_runLength = 0;
    std::uint64_t m_runReach = ~std::uint64_t{0};
};

inline std::uint64_t LineCells::leftRunMask(std::size_t line) const {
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

inline bool LineCells::mayHold(std::size_t line, const SlotTile* tile) const {
    return !m_hasAllMasks || !tilemask::fits(tile) ||
           (m_tileMasks[line] & tilemask::bit(tile)) != 0;
}

// Counts matches of a tile along one winline. count() is the hot path (no positions);
// collectPositions() and match() list the matching cells into the caller's vector. These are
// const and keep no state, so the algorithms of one level definition can serve several
// simulation threads. getMatchCount() is not: it keeps the positions in the object for
// getTilePositions(), for a caller that owns the algorithm alone.
class IWinlineAlgorithm {
public:
    // Where a match has to start, which tells the detector which tiles a line can pay.
    enum class eAnchor { Left, Right, Anywhere, Never };

    virtual ~IWinlineAlgorithm() = default;
    virtual eAnchor anchor() const = 0;
    virtual int count(const SlotTile* tile, const LineView& cells) const = 0;
    virtual void collectPositions(const SlotTile* tile, const LineView& cells,
                                  const Winline& winline,
                                  std::vector<TilePosition>& positions) const = 0;

    // Count and positions of one line of a grid.
    int match(const SlotTile* tile, const SlotGrid& grid, const Winline& winline,
              std::vector<TilePosition>& positions) const;

    int getMatchCount(const SlotTile* tile, const SlotGrid& grid, const Winline& winline) {
        return match(tile, grid, winline, m_positions);
    }
    const std::vector<TilePosition>& getTilePositions() const { return m_positions; }

private:
    std::vector<TilePosition> m_positions;
};

// The left-to-right count, inline for the detector's hot loop.
inline int countLeftToRight(const SlotTile* tile, const LineView& cells) {
    bool realTileSeen = false;
    int reel = 0;
    for (; reel < cells.length && cellMatches(cells[reel], tile); ++reel) {
        realTileSeen = realTileSeen || cells[reel] == tile;
    }
    return realTileSeen ? reel : 0;
}

class LeftToRightAlgorithm : public IWinlineAlgorithm {
public:
    eAnchor anchor() const override { return eAnchor::Left; }
    int count(const SlotTile* tile, const LineView& cells) const override;
    void collectPositions(const SlotTile* tile, const LineView& cells, const Winline& winline,
                          std::vector<TilePosition>& positions) const override;
};

class RightToLeftAlgorithm : public IWinlineAlgorithm {
public:
    eAnchor anchor() const override { return eAnchor::Right; }
    int count(const SlotTile* tile, const LineView& cells) const override;
    void collectPositions(const SlotTile* tile, const LineView& cells, const Winline& winline,
                          std::vector<TilePosition>& positions) const override;
};

class NonConsecutiveAlgorithm : public IWinlineAlgorithm {
public:
    eAnchor anchor() const override { return eAnchor::Anywhere; }
    int count(const SlotTile* tile, const LineView& cells) const override;
    void collectPositions(const SlotTile* tile, const LineView& cells, const Winline& winline,
                          std::vector<TilePosition>& positions) const override;
};

// Never matches: a tile using it neither wins nor triggers on a line.
class AllDirectionsAlgorithm : public IWinlineAlgorithm {
public:
    eAnchor anchor() const override { return eAnchor::Never; }
    int count(const SlotTile*, const LineView&) const override { return 0; }
    void collectPositions(const SlotTile*, const LineView&, const Winline&,
                          std::vector<TilePosition>& positions) const override {
        positions.clear();
    }
};

// Counts every cell holding the tile itself; wilds do not substitute. match() and count() are
// const; getMatchCount() keeps the positions in the object, as above.
class ScatterAlgorithm {
public:
    int match(const SlotTile* tile, const SlotGrid& grid,
              std::vector<TilePosition>& positions) const;
    int count(const SlotTile* tile, const SlotGrid& grid) const;

    int getMatchCount(const SlotTile* tile, const SlotGrid& grid) {
        return match(tile, grid, m_positions);
    }
    const std::vector<TilePosition>& getTilePositions() const { return m_positions; }

private:
    std::vector<TilePosition> m_positions;
};

class PreciseAlgorithm {
public:
    bool isMatchFound(const SlotTile* tile, const SlotGrid& grid, int reel, int row) const {
        return grid.getSlotTile(reel, row) == tile;
    }
};
