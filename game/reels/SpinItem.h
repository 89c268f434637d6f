#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/sprites/Sprite.h"
#include "game/levels/LevelAssetsData.h"
#include "game/slot/LevelData.h"

// One tile on a reel: a sprite showing a SlotTile through its view. The tile and the view
// belong to the level definition and level assets, which outlive every reel.
//
// A tile whose picture is missing still gets an item (an empty sprite of the cell size): the
// reels count cells by their items, so a gap in the art must not become a gap in the reel.
class SpinItem : public engine::Sprite {
public:
    static engine::RefPtr<SpinItem> create(const SlotTile* tile, const SlotTileView& view,
                                           const engine::Size& cellSize,
                                           const std::string& frameName);

    // y of the centre of the item's top cell, in its parent's coordinates.
    virtual float getTopCellPositionY() const { return getPositionY(); }
    // Cells covered.
    virtual int getHeight() const { return 1; }

    const SlotTile* getTile() const { return m_tile; }
    const SlotTileView& getTileView() const { return *m_view; }
    const engine::Size& getCellSize() const { return m_cellSize; }

    using engine::Sprite::init;
    bool init(const SlotTile* tile, const SlotTileView& view, const engine::Size& cellSize,
              const std::string& frameName);

protected:
    ~SpinItem() override = default;

    const SlotTile* m_tile = nullptr;
    const SlotTileView* m_view = nullptr;
    engine::Size m_cellSize;
};

// A tall tile covering `height` cells, anchored on the centre of its bottom cell.
class StackedSpinItem : public SpinItem {
public:
    static engine::RefPtr<StackedSpinItem> create(const SlotTile* tile, const SlotTileView& view,
                                                  const engine::Size& cellSize,
                                                  const std::string& frameName, int height);

    float getTopCellPositionY() const override {
        return getPositionY() + static_cast<float>(m_height - 1) * m_cellSize.height;
    }
    int getHeight() const override { return m_height; }

    using SpinItem::init;
    bool init(const SlotTile* tile, const SlotTileView& view, const engine::Size& cellSize,
              const std::string& frameName, int height);

protected:
    ~StackedSpinItem() override = default;

private:
    int m_height = 1;
};
