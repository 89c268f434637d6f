#pragma once

#include <utility>
#include <vector>

#include "game/slot/CumulativeWeights.h"
#include "game/slot/LevelData.h"
#include "game/slot/RandomNumberGenerator.h"

struct SimulationTile {
    const SlotTile* slotTile = nullptr;
    int height = 1;  // consecutive cells the tile covers
    bool hasMultiplier = false;
};

struct MultiplierTile {
    const SlotTile* slotTile = nullptr;
    TilePosition position;
    int value = 0;
};

struct MysteryTileData {
    SimulationTile tile;  // shown in place of the mystery tile
    TilePosition position;
};

// Weighted draws over the current mode's tiles.
class TileGenerator {
public:
    using Weights = std::vector<std::pair<int, float>>;

    void setCurrentTiles(const std::vector<SlotTile>* tiles);
    void setTeaserStripMultiplier(double multiplier) { m_teaserStripMultiplier = multiplier; }
    double getTeaserStripMultiplier() const { return m_teaserStripMultiplier; }

    const SlotTile* generateTile(bool teaser) const;
    SimulationTile generateSimulationTileFromSlotTile(const SlotTile* tile) const;
    SimulationTile generateSimulationTile(bool teaser) const {
        if (m_currentTiles.empty()) {
            return {};
        }
        const std::size_t index = (teaser ? m_teaserDraw : m_draw).draw();
        // Modes without stacks or multipliers need no per-tile flag checks.
        return m_plainTiles ? SimulationTile{m_currentTiles[index], 1, false}
                            : simulationTileFor(m_drawInfo[index]);
    }
    // generateSimulationTile(false), also telling whether the tile is a single-stack.
    SimulationTile generateStripTile(bool& singleStack) const {
        if (m_currentTiles.empty()) {
            singleStack = false;
            return {};
        }
        const std::size_t index = m_draw.draw();
        singleStack = m_drawInfo[index].singleStack;
        return m_plainTiles ? SimulationTile{m_currentTiles[index], 1, false}
                            : simulationTileFor(m_drawInfo[index]);
    }
    // generateSimulationTile(false)'s tile when hasOnlyPlainTiles() and there are tiles.
    const SlotTile* generatePlainTile() const { return m_currentTiles[m_draw.draw()]; }
    // True when no current tile is stacked, single-stacked or carries a multiplier.
    bool hasOnlyPlainTiles() const { return m_plainTiles; }
    // Whether any current tile has the mystery flag (or the ruby flag).
    bool hasMysteryTiles() const { return m_hasMysteryTiles; }
    bool hasRubyTiles() const { return m_hasRubyTiles; }
    SimulationTile generateShortTile() const;

    void updateMysteryReplacingTiles();
    void reGenerateMysteryReplacingSlotTile();
    SimulationTile generateMysteryReplacingSimulationTile() const {
        // The replacement may still be the previous mode's until the next spin picks one.
        const bool current = m_mysteryReplacingTile != nullptr &&
                             m_mysteryInfoIndex < m_drawInfo.size() &&
                             m_drawInfo[m_mysteryInfoIndex].tile == m_mysteryReplacingTile;
        return current ? simulationTileFor(m_drawInfo[m_mysteryInfoIndex])
                       : generateSimulationTileFromSlotTile(m_mysteryReplacingTile);
    }

    const std::vector<const SlotTile*>& getCurrentTiles() const { return m_currentTiles; }
    const Weights& getWeights() const { return m_weights; }
    const Weights& getTeaserWeights() const { return m_teaserWeights; }
    const std::vector<const SlotTile*>& getMysteryReplacingTiles() const {
        return m_mysteryReplacingTiles;
    }
    const SlotTile* getMysteryReplacingTile() const { return m_mysteryReplacingTile; }

    static const SlotTile* generateRandomTile(const std::vector<const SlotTile*>& tiles,
                                              double totalWeight, const Weights& weights);

private:
    // What a draw needs to know about a tile, read once per mode change instead of through
    // the tile's flag records on every draw.
    struct TileDrawInfo {
        const SlotTile* tile = nullptr;
        const std::vector<int>* heights = nullptr;  // stack heights; null when not stacked
        int multiplierProbability = 0;
        bool hasMultiplier = false;
        bool singleStack = false;
    };

    SimulationTile simulationTileFor(const TileDrawInfo& info) const;

    std::vector<const SlotTile*> m_currentTiles;
    Weights m_weights;
    Weights m_teaserWeights;
    double m_totalWeight = 0.0;
    double m_teaserTotalWeight = 0.0;

    std::vector<const SlotTile*> m_mysteryReplacingTiles;
    Weights m_mysteryWeights;
    double m_mysteryTotalWeight = 0.0;
    std::vector<std::size_t> m_mysteryInfoIndices;  // candidate -> index in m_currentTiles
    CumulativeWeights m_draw;
    CumulativeWeights m_teaserDraw;
    CumulativeWeights m_mysteryDraw;
    std::vector<TileDrawInfo> m_drawInfo;  // parallel to m_currentTiles
    std::size_t m_mysteryInfoIndex = 0;

    double m_teaserStripMultiplier = 1.0;
    const SlotTile* m_mysteryReplacingTile = nullptr;
    bool m_hasShortTile = true;
    bool m_plainTiles = true;
    bool m_hasMysteryTiles = false;
    bool m_hasRubyTiles = false;
};

inline SimulationTile TileGenerator::simulationTileFor(const TileDrawInfo& info) const {
    SimulationTile result{info.tile, 1, false};
    if (info.heights != nullptr) {
        const int last = static_cast<int>(info.heights->size()) - 1;
        result.height = (*info.heights)[RandomNumberGenerator::getRandomInteger(0, last)];
    }
    if (info.hasMultiplier) {
        result.hasMultiplier =
            info.multiplierProbability >= RandomNumberGenerator::getRandomPercent();
    }
    return result;
}
