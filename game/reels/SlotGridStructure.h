#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"
#include "game/reels/SpinlineData.h"
#include "game/slot/LevelData.h"

// The reel area of a level: cell size, one SpinlineData per reel and the cell centres, all in
// the coordinates of the level's reel layout node. Built once per game scene and shared by the
// grid layer, the winline layer and the factories.
//
// The layout node is not owned: it must outlive this object (the scene owns both). The layout
// holds one child "reelRect%d" per reel; the rows per reel are copied.
class SlotGridStructure {
public:
    using PositionMatrix = std::vector<std::vector<engine::Vec2>>;

    // A missing "reelRect%d" or tile picture is logged and replaced by a usable stand-in
    // (an empty rectangle, a cell of the reel's width and its height over the rows), so a
    // broken layout shows nothing rather than stopping the level.
    SlotGridStructure(engine::Node* layout, const std::vector<int>& rowsPerReel,
                      const std::vector<SlotTile>& tiles);

    float getGridLeftEdgeX() const { return m_leftX; }
    float getGridRightEdgeX() const { return m_rightX; }
    float getGridTopEgdeY() const { return m_topY; }
    float getGridBottomEgdeY() const { return m_bottomY; }
    // Per reel, the cell centres from the bottom row upwards plus one cell above the top row.
    const PositionMatrix& getGridPositionMatrix() const { return m_gridPositions; }
    // Per reel, the visible cell centres from the top row (row 0) downwards.
    const PositionMatrix& getInvertedGridPositionMatrix() const { return m_invertedPositions; }
    const std::vector<int>& getRowCountPerReel() const { return m_rowsPerReel; }
    engine::Node* getSpinlineLayout() const { return m_layout; }
    const engine::Size& getCellSize() const { return m_cellSize; }
    std::vector<SpinlineData> getSpinlineData() const { return m_spinlines; }
    int getReelCount() const { return static_cast<int>(m_rowsPerReel.size()); }

    // The bounding box of "reelRect%d" in the layout; empty when the child is missing.
    static engine::Rect reelRectBox(const engine::Node* layout, int reel);
    // The frame that defines the cell: the first tile that can show as one cell.
    static std::string cellFrameName(const std::vector<SlotTile>& tiles);

private:
    void computeCellSize(const std::vector<SlotTile>& tiles);
    void computeEdges();
    void computeSpinlineData();
    void computePositionMatrices();

    engine::Node* m_layout;
    std::vector<int> m_rowsPerReel;
    engine::Size m_cellSize;
    std::vector<SpinlineData> m_spinlines;
    PositionMatrix m_gridPositions;
    PositionMatrix m_invertedPositions;
    float m_leftX = 0.0f;
    float m_topY = 0.0f;
    float m_rightX = 0.0f;
    float m_bottomY = 0.0f;
};
