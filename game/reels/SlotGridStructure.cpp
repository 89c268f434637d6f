/*
 * Turns the level's reel rectangles and row counts into a cell size, outer edges and cell centres.
 * The constructor does all the work in four steps, and the getters then only read the results. The
 * cell size comes first because the row offsets are built from it, and the position matrices come
 * last because they are built from the spinline data. Heights are measured upwards from the
 * bottom.
 */
#include "game/reels/SlotGridStructure.h"

#include <algorithm>

#include "engine/sprites/SpriteFrameCache.h"
#include "game/reels/MissingContent.h"

namespace {
// A tile without stack flags fits one cell; a stacked one does only if 1 is among its heights, so
// {1, 3} passes and {2, 3} does not. If both flags are set, stackedSingle decides.
bool canShowAsOneCell(const SlotTile& tile) {
    const ExtraflagsContainer& flags = tile.extraFlags;
    if (!flags.stackedSingle && !flags.stacked) {
        return true;
    }
    const std::vector<int>& heights =
        flags.stackedSingle ? flags.stackedSingle->heights : flags.stacked->heights;
    return std::find(heights.begin(), heights.end(), 1) != heights.end();
}
}  // namespace

SlotGridStructure::SlotGridStructure(engine::Node* layout, const std::vector<int>& rowsPerReel,
                                     const std::vector<SlotTile>& tiles)
    : m_layout(layout), m_rowsPerReel(rowsPerReel) {
    computeCellSize(tiles);
    computeEdges();
    computeSpinlineData();
    computePositionMatrices();
}

engine::Rect SlotGridStructure::reelRectBox(const engine::Node* layout, int reel) {
    const std::string name = "reelRect" + std::to_string(reel);
    const engine::Node* rect = layout != nullptr ? layout->getChildByName(name) : nullptr;
    if (rect == nullptr) {
        MissingContent::report("reel rectangle", name);
        return engine::Rect();
    }
    return rect->getBoundingBox();
}

std::string SlotGridStructure::cellFrameName(const std::vector<SlotTile>& tiles) {
    for (const SlotTile& tile : tiles) {
        if (canShowAsOneCell(tile)) {
            // Tile 7 gives "7_item_1.png" when stacked is set and "7_item.png" otherwise.
            return std::to_string(tile.id) +
                   (tile.extraFlags.stacked ? "_item_1.png" : "_item.png");
        }
    }
    return std::string();
}

void SlotGridStructure::computeCellSize(const std::vector<SlotTile>& tiles) {
    const std::string frameName = cellFrameName(tiles);
    const engine::SpriteFrame* frame =
        frameName.empty() ? nullptr
                          : engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (frame != nullptr) {
        m_cellSize = frame->getOriginalSize();
        return;
    }
    MissingContent::report("tile picture", frameName.empty() ? "(no one-cell tile)" : frameName);
    // Without the picture the first reel's rectangle still gives a workable cell.
    const engine::Rect box = reelRectBox(m_layout, 0);
    // At least one row is assumed, which avoids dividing by zero. A box of 120 by 360 with 3 rows
    // gives cells of 120 by 120.
    const int rows = m_rowsPerReel.empty() ? 1 : std::max(1, m_rowsPerReel.front());
    m_cellSize = engine::Size(box.size.width, box.size.height / static_cast<float>(rows));
}

void SlotGridStructure::computeEdges() {
    if (m_rowsPerReel.empty()) {
        return;
    }
    const engine::Rect first = reelRectBox(m_layout, 0);
    // Left and top come from the first reel, right and bottom from the last. Reels in between are
    // not looked at, even if they are taller.
    const engine::Rect last = reelRectBox(m_layout, getReelCount() - 1);
    m_leftX = first.getMinX();
    m_topY = first.getMaxY();
    m_rightX = last.getMaxX();
    m_bottomY = last.getMinY();
}

void SlotGridStructure::computeSpinlineData() {
    const float h = m_cellSize.height;
    for (int reel = 0; reel < getReelCount(); ++reel) {
        const engine::Rect box = reelRectBox(m_layout, reel);
        const int rows = m_rowsPerReel[reel];
        SpinlineData data;
        data.rows = rows;
        // Centres the rows vertically in the rectangle. A height of 330 with 3 rows of 100 gives a
        // first row at 65, then 165 and 265, with 365 as the cell above the top.
        data.firstRowY = (box.size.height - static_cast<float>(rows - 1) * h) * 0.5f;
        data.aboveTopRowY = data.firstRowY + static_cast<float>(rows) * h;
        // The loop includes j == rows on purpose: the extra offset is the cell above the top row.
        for (int j = 0; j <= rows; ++j) {
            data.rowOffsets.push_back(data.firstRowY + static_cast<float>(j) * h);
        }
        data.centerX = box.getMidX();
        data.bottomY = box.getMinY();
        data.reelSize = box.size;
        data.cellSize = m_cellSize;
        m_spinlines.push_back(std::move(data));
    }
}

void SlotGridStructure::computePositionMatrices() {
    for (const SpinlineData& data : m_spinlines) {
        std::vector<engine::Vec2> column;
        for (float offset : data.rowOffsets) {
            // Offsets are relative to the reel's own bottom edge; adding bottomY moves them into
            // layout coordinates.
            column.emplace_back(data.centerX, data.bottomY + offset);
        }
        // Drops the cell above the top, then reverses the rest so that row 0 is the top row.
        // Offsets 65, 165, 265, 365 become 265, 165, 65. Row counts must not be negative, or the
        // column would be empty here.
        std::vector<engine::Vec2> visible(column.begin(), column.end() - 1);
        std::reverse(visible.begin(), visible.end());
        m_gridPositions.push_back(std::move(column));
        m_invertedPositions.push_back(std::move(visible));
    }
}
