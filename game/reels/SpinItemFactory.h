#pragma once

#include <memory>

#include "engine/base/RefPtr.h"
#include "game/levels/LevelAssetsData.h"
#include "game/reels/PresentationTileGenerator.h"
#include "game/reels/SlotGridStructure.h"
#include "game/reels/SpinItem.h"
#include "game/slot/TileGenerator.h"

// Makes the spin items of one level: picks the view and the picture for a tile ("7_item.png",
// "7_item_3.png" for a stack of 3, "7_item_x2.png" for multiplier 2) and the item kind (plain,
// stacked, ruby). Shared by the reels and the grid layer; the level assets, the grid structure
// and the tile generator outlive it.
class SpinItemFactory {
public:
    SpinItemFactory(const LevelAssetsData& levelAssets,
                    std::shared_ptr<SlotGridStructure> gridStructure,
                    const TileGenerator& tileGenerator);

    // Null only for an empty simulation tile; a missing picture still gives a blank item.
    engine::RefPtr<SpinItem> createSpinItemFromSimulationTile(const SimulationTile& tile, int reel,
                                                              int experiencePerRuby);
    engine::RefPtr<SpinItem> createSpinItemFromSlotTile(const SlotTile* tile, int reel,
                                                        int experiencePerRuby);

    // Filler and view-only draws come from here, never from the slot engine's generator.
    PresentationTileGenerator& getPresentationTileGenerator() { return m_presentationGenerator; }

    // The view of a tile id; an empty view (no effects, no border) when the level has none.
    const SlotTileView& getTileView(int tileId) const;
    static std::string frameNameFor(const SimulationTile& tile);

private:
    const LevelAssetsData& m_levelAssets;
    std::shared_ptr<SlotGridStructure> m_gridStructure;
    const TileGenerator& m_tileGenerator;
    PresentationTileGenerator m_presentationGenerator;
};
