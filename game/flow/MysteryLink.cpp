#include "game/flow/MysteryLink.h"

#include "game/reels/GridLayer.h"

void MysteryLink::process() {
    std::vector<TilePosition> positions;
    positions.reserve(m_mysteryTiles.size());
    for (const MysteryTileData& data : m_mysteryTiles) {
        positions.push_back(data.position);
    }
    auto link = self();
    m_grid.displayMysteryTileAnimations(positions, [link] { link->processSuccessor(); });
    // The revealed tiles take the mystery tiles' places at once, under the reveal.
    for (const MysteryTileData& data : m_mysteryTiles) {
        m_grid.replaceNonStackedSpinItemAtPosition(data.tile, data.position);
    }
}
