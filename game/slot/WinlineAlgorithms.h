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

// Where a grid's winlines lie: each line's cells as flat indices into the grid's cells, read
// through the grid without copying them. Geometry only; what the cells hold is scanned into a
// LineScan. Uses the current mode's compiled geometry when the grid has the mode's shape and
// the lines are the mode's, else one made here for the grid's shape and lines.
class LineCells {
public:
    LineCells() = default;
    // Not copied: the geometry may be the object's own.
    LineCells(const LineCells&) = delete;
    LineCells& operator=(const LineCells&) = delete;

    // The current mode's compiled geometry (null, or a table without lines: none); the table
    // must outlive its use here.
    void setModeGeometry(const CompiledMode* compiled);
    // Chooses the geometry for `grid` under `winlines` and views the grid's cells through it.
    // Valid while the grid keeps its shape and cells and `winlines` lives.
    void select(const SlotGrid& grid, const Winlines& winlines);

    std::size_t lineCount() const { return m_lineCount; }
    LineView line(std::size_t line) const {
        return {m_flat, &m_gatherData[line * m_stride], m_lengthData[line]};
    }
    // The flat cell of each reel of a line, and how many reels it spans.
    const int* gather(std::size_t line) const { return &m_gatherData[line * m_stride]; }
    int length(std::size_t line) const { return m_lengthData[line]; }
    std::size_t stride() const { return m_stride; }
    const int* gatherData() const { return m_gatherData; }
    const int* lengthData() const { return m_lengthData; }
    // > 0 when every line spans that many reels; then gatherByReel() holds, reel by reel,
    // every line's cell on that reel.
    int uniformLength() const { return m_uniformLength; }
    const int* gatherByReel() const { return m_gatherByReelData; }
    // The distinct cells winlines start on, and the lines starting on each, ascending.
    const std::vector<int>& firstCells() const { return m_geometry->firstCells; }
    // The chosen geometry itself (its lines by reel cell, among the rest).
    const LineGeometry& geometry() const { return *m_geometry; }
    std::pair<const std::size_t*, const std::size_t*> linesStartingAt(std::size_t group) const {
        return {m_geometry->linesByFirstCell.data() + m_geometry->firstCellGroupStart[group],
                m_geometry->linesByFirstCell.data() + m_geometry->firstCellGroupStart[group + 1]};
    }

private:
    const SlotTile* const* m_flat = nullptr;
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
};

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
