#include "game/slot/WinlineAlgorithms.h"

#include <algorithm>
#include <bit>

void LineCells::select(const SlotGrid& grid, const Winlines& winlines) {
    m_flat = grid.flatCells().data();
    const LineGeometry* geometry = nullptr;
    if (m_modeGeometry != nullptr && &winlines == m_modeGeometryLines) {
        if (grid.shapeId() != m_modeGeometryShapeId) {
            const std::vector<int>& rows = *m_modeGeometryRows;
            bool same = grid.getReelsCount() == static_cast<int>(rows.size());
            for (int reel = 0; same && reel < grid.getReelsCount(); ++reel) {
                same = grid.getRowsCountForReel(reel) == rows[reel];
            }
            m_modeGeometryShapeId = same ? grid.shapeId() : 0;
        }
        geometry = m_modeGeometryShapeId == grid.shapeId() ? m_modeGeometry : nullptr;
    }
    bool rebuilt = false;
    if (geometry == nullptr) {
        if (m_gatherLines != &winlines || m_gatherShapeId != grid.shapeId()) {
            m_ownGeometry = buildLineGeometry(grid.reelStarts(), winlines);
            m_gatherLines = &winlines;
            m_gatherShapeId = grid.shapeId();
            rebuilt = true;
        }
        geometry = &m_ownGeometry;
    }
    if (rebuilt || geometry != m_geometry) {
        m_geometry = geometry;
        m_gatherData = geometry->gather.data();
        m_lengthData = geometry->lengths.data();
        m_gatherByReelData = geometry->gatherByReel.data();
        m_lineCount = geometry->lengths.size();
        m_stride = geometry->stride;
        m_uniformLength = geometry->uniformLength;
    }
}

void LineCells::setModeGeometry(const CompiledMode* compiled) {
    const bool withLines = compiled != nullptr && compiled->lineWinlines != nullptr;
    m_modeGeometry = withLines ? &compiled->lines : nullptr;
    m_modeGeometryLines = withLines ? compiled->lineWinlines : nullptr;
    m_modeGeometryRows = withLines ? &compiled->lineRowCounts : nullptr;
    m_modeGeometryShapeId = 0;
}

int IWinlineAlgorithm::match(const SlotTile* tile, const SlotGrid& grid, const Winline& winline,
                             std::vector<TilePosition>& positions) const {
    thread_local std::vector<int> gather;
    gather.resize(winline.size());
    for (std::size_t reel = 0; reel < winline.size(); ++reel) {
        gather[reel] = grid.flatIndex(static_cast<int>(reel), winline[reel]);
    }
    const LineView cells{grid.flatCells().data(), gather.data(), static_cast<int>(winline.size())};
    collectPositions(tile, cells, winline, positions);
    return count(tile, cells);
}

int LeftToRightAlgorithm::count(const SlotTile* tile, const LineView& cells) const {
    return countLeftToRight(tile, cells);
}

void LeftToRightAlgorithm::collectPositions(const SlotTile* tile, const LineView& cells,
                                            const Winline& winline,
                                            std::vector<TilePosition>& positions) const {
    positions.clear();
    for (int reel = 0; reel < cells.length && cellMatches(cells[reel], tile); ++reel) {
        positions.push_back({reel, winline[reel]});
    }
}

int RightToLeftAlgorithm::count(const SlotTile* tile, const LineView& cells) const {
    bool realTileSeen = false;
    int matched = 0;
    for (int reel = cells.length - 1; reel >= 0 && cellMatches(cells[reel], tile); --reel) {
        realTileSeen = realTileSeen || cells[reel] == tile;
        ++matched;
    }
    return realTileSeen ? matched : 0;
}

void RightToLeftAlgorithm::collectPositions(const SlotTile* tile, const LineView& cells,
                                            const Winline& winline,
                                            std::vector<TilePosition>& positions) const {
    positions.clear();
    for (int reel = cells.length - 1; reel >= 0 && cellMatches(cells[reel], tile); --reel) {
        positions.push_back({reel, winline[reel]});
    }
}

int NonConsecutiveAlgorithm::count(const SlotTile* tile, const LineView& cells) const {
    bool realTileSeen = false;
    int matched = 0;
    for (int reel = 0; reel < cells.length; ++reel) {
        if (cellMatches(cells[reel], tile)) {
            realTileSeen = realTileSeen || cells[reel] == tile;
            ++matched;
        }
    }
    return realTileSeen ? matched : 0;
}

void NonConsecutiveAlgorithm::collectPositions(const SlotTile* tile, const LineView& cells,
                                               const Winline& winline,
                                               std::vector<TilePosition>& positions) const {
    positions.clear();
    for (int reel = 0; reel < cells.length; ++reel) {
        if (cellMatches(cells[reel], tile)) {
            positions.push_back({reel, winline[reel]});
        }
    }
}

int ScatterAlgorithm::match(const SlotTile* tile, const SlotGrid& grid,
                            std::vector<TilePosition>& positions) const {
    positions.clear();
    for (int reel = 0; reel < grid.getReelsCount(); ++reel) {
        for (int row = 0; row < grid.getRowsCountForReel(reel); ++row) {
            if (grid.getSlotTile(reel, row) == tile) {
                positions.push_back({reel, row});
            }
        }
    }
    return static_cast<int>(positions.size());
}

int ScatterAlgorithm::count(const SlotTile* tile, const SlotGrid& grid) const {
    // The flat cells are the grid reel by reel, top to bottom: one plain pass counts them.
    int matched = 0;
    for (const SlotTile* cell : grid.flatCells()) {
        matched += cell == tile;
    }
    return matched;
}
