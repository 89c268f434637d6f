/*
 * Turns a tile into the sprite item a reel shows, choosing the view, the frame name and the item
 * class from the tile's flags. A simulation tile goes straight to that choice; a bare slot tile is
 * first turned into a simulation tile by the presentation generator and then takes the same path.
 * A tile id without a view is reported and gets one shared empty view, so an item can still be
 * made.
 */
#include "game/reels/SpinItemFactory.h"

#include "game/reels/MissingContent.h"
#include "game/reels/RubySpinItem.h"

namespace {
// Items hold on to the view they are given, so the fallback has to be a static object that
// outlives them, not a local.
const SlotTileView& emptyView() {
    static const SlotTileView view{};
    return view;
}

const SlotTileView& findView(const std::map<int, SlotTileView>& views, int id, const char* what) {
    const auto it = views.find(id);
    if (it != views.end()) {
        return it->second;
    }
    MissingContent::report(what, std::to_string(id));
    return emptyView();
}
}  // namespace

SpinItemFactory::SpinItemFactory(const LevelAssetsData& levelAssets,
                                 std::shared_ptr<SlotGridStructure> gridStructure,
                                 const TileGenerator& tileGenerator)
    : m_levelAssets(levelAssets),
      m_gridStructure(std::move(gridStructure)),
      m_tileGenerator(tileGenerator),
      m_presentationGenerator(tileGenerator) {}

const SlotTileView& SpinItemFactory::getTileView(int tileId) const {
    return findView(m_levelAssets.tileViews, tileId, "tile view");
}

// The slot tile must not be null. The multiplier comes before the height: id 7 with multiplier 2
// in a stack of 3 gives "7_item_x2_3.png".
std::string SpinItemFactory::frameNameFor(const SimulationTile& tile) {
    const SlotTile& slotTile = *tile.slotTile;
    std::string name = std::to_string(slotTile.id) + "_item";
    if (tile.hasMultiplier && slotTile.extraFlags.multiplier) {
        name += "_x";
        name += std::to_string(slotTile.extraFlags.multiplier->value);
    }
    if (slotTile.extraFlags.stacked) {
        name.push_back('_');
        name += std::to_string(tile.height);
    }
    return name + ".png";
}

engine::RefPtr<SpinItem> SpinItemFactory::createSpinItemFromSimulationTile(
    const SimulationTile& tile, int /*reel*/, int experiencePerRuby) {
    if (tile.slotTile == nullptr) {
        return nullptr;
    }
    const SlotTile& slotTile = *tile.slotTile;
    const engine::Size& cellSize = m_gridStructure->getCellSize();
    // Rubies are decided first, so the multiplier and stack flags have no effect on them, and only
    // this branch uses experiencePerRuby.
    if (slotTile.extraFlags.ruby) {
        return RubySpinItem::create(tile.slotTile, getTileView(slotTile.id), cellSize,
                                    experiencePerRuby);
    }
    const bool showsMultiplier = tile.hasMultiplier && slotTile.extraFlags.multiplier;
    // A missing multiplier view falls back to the empty view, not to the tile's normal one.
    const SlotTileView& view = showsMultiplier ? findView(m_levelAssets.multiplierTileViews,
                                                          slotTile.id, "multiplier tile view")
                                               : getTileView(slotTile.id);
    const std::string frameName = frameNameFor(tile);
    if (slotTile.extraFlags.stacked) {
        return StackedSpinItem::create(tile.slotTile, view, cellSize, frameName, tile.height);
    }
    return SpinItem::create(tile.slotTile, view, cellSize, frameName);
}

engine::RefPtr<SpinItem> SpinItemFactory::createSpinItemFromSlotTile(const SlotTile* tile, int reel,
                                                                     int experiencePerRuby) {
    return createSpinItemFromSimulationTile(
        m_presentationGenerator.generateSimulationTileFromSlotTile(tile), reel, experiencePerRuby);
}
