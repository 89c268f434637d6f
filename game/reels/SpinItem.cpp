/*
 * Builds the sprites for single and stacked tiles from a frame name in the sprite frame cache.
 * When the frame is missing, the item becomes a sprite without a picture but with a proper size,
 * so creation still succeeds. The stacked item runs the plain init first and then corrects size
 * and anchor for its height.
 */
#include "game/reels/SpinItem.h"

#include <algorithm>

#include "engine/sprites/SpriteFrameCache.h"
#include "game/reels/MissingContent.h"

engine::RefPtr<SpinItem> SpinItem::create(const SlotTile* tile, const SlotTileView& view,
                                          const engine::Size& cellSize,
                                          const std::string& frameName) {
    return engine::createInitialized<SpinItem>(tile, view, cellSize, frameName);
}

bool SpinItem::init(const SlotTile* tile, const SlotTileView& view, const engine::Size& cellSize,
                    const std::string& frameName) {
    m_tile = tile;
    // The view is kept by address, not copied, so it must outlive the item.
    m_view = &view;
    m_cellSize = cellSize;
    engine::SpriteFrame* frame =
        engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (frame != nullptr) {
        return initWithSpriteFrame(engine::RefPtr<engine::SpriteFrame>(frame));
    }
    MissingContent::report("tile picture", frameName);
    if (!engine::Sprite::init()) {
        return false;
    }
    setContentSize(cellSize);
    return true;
}

engine::RefPtr<StackedSpinItem> StackedSpinItem::create(const SlotTile* tile,
                                                        const SlotTileView& view,
                                                        const engine::Size& cellSize,
                                                        const std::string& frameName, int height) {
    return engine::createInitialized<StackedSpinItem>(tile, view, cellSize, frameName, height);
}

bool StackedSpinItem::init(const SlotTile* tile, const SlotTileView& view,
                           const engine::Size& cellSize, const std::string& frameName, int height) {
    // Raising the height to at least 1 also keeps the anchor division below valid.
    m_height = std::max(1, height);
    if (!SpinItem::init(tile, view, cellSize, frameName)) {
        return false;
    }
    // No frame means the base init sized the item as one cell, so it is stretched to the full
    // stack.
    if (getSpriteFrame() == nullptr) {
        setContentSize(
            engine::Size(cellSize.width, cellSize.height * static_cast<float>(m_height)));
    }
    // Puts the anchor at the centre of the bottom cell, so the stack grows upwards from the cell
    // it is placed on. Height 3 gives 1/6, which is 50 in a stack of 300; height 1 gives the usual
    // 0.5.
    setAnchorPoint(engine::Vec2(0.5f, 1.0f / (2.0f * static_cast<float>(m_height))));
    return true;
}
