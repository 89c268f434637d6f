#pragma once

#include <utility>
#include <vector>

#include "game/slot/LevelData.h"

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
        const SlotTile* tile = generateTile(teaser);
        // Modes without stacks or multipliers need no per-tile flag checks.
        return m_plainTiles ? SimulationTile{tile, 1, false}
                            : generateSimulationTileFromSlotTile(tile);
    }
    // True when no current tile is stacked, single-stacked or carries a multiplier.
    bool hasOnlyPlainTiles() const { return m_plainTiles; }
    SimulationTile generateShortTile() const;

    void updateMysteryReplacingTiles();
    void reGenerateMysteryReplacingSlotTile();
    SimulationTile generateMysteryReplacingSimulationTile() const {
        return generateSimulationTileFromSlotTile(m_mysteryReplacingTile);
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
    // The walk's running sums, precomputed in the same order and precision: a search over
    // them picks exactly the tile the walk would.
    static std::vector<double> runningSums(const Weights& weights);
    static const SlotTile* drawFromRunningSums(const std::vector<const SlotTile*>& tiles,
                                               double totalWeight, const std::vector<double>& sums);

    std::vector<const SlotTile*> m_currentTiles;
    Weights m_weights;
    Weights m_teaserWeights;
    double m_totalWeight = 0.0;
    double m_teaserTotalWeight = 0.0;

    std::vector<const SlotTile*> m_mysteryReplacingTiles;
    Weights m_mysteryWeights;
    double m_mysteryTotalWeight = 0.0;
    std::vector<double> m_runningSums;
    std::vector<double> m_teaserRunningSums;
    std::vector<double> m_mysteryRunningSums;

    double m_teaserStripMultiplier = 1.0;
    const SlotTile* m_mysteryReplacingTile = nullptr;
    bool m_hasShortTile = true;
    bool m_plainTiles = true;
};
