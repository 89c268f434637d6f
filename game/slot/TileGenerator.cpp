#include "game/slot/TileGenerator.h"

#include <algorithm>

#include "game/slot/RandomNumberGenerator.h"

namespace {
const std::vector<int>* stackHeights(const SlotTile& tile) {
    if (tile.extraFlags.stacked) {
        return &tile.extraFlags.stacked->heights;
    }
    if (tile.extraFlags.stackedSingle) {
        return &tile.extraFlags.stackedSingle->heights;
    }
    return nullptr;
}

bool canBeShort(const SlotTile& tile) {
    const std::vector<int>* heights = stackHeights(tile);
    return heights == nullptr || heights->empty() ||
           std::find(heights->begin(), heights->end(), 1) != heights->end();
}
}  // namespace

const SlotTile* TileGenerator::generateRandomTile(const std::vector<const SlotTile*>& tiles,
                                                  double totalWeight, const Weights& weights) {
    if (tiles.empty()) {
        return nullptr;
    }
    const double r = RandomNumberGenerator::getRandomNumber(0.0, totalWeight);
    double runningSum = 0.0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        runningSum += weights[i].second;
        if (runningSum > r) {
            return tiles[i];
        }
    }
    return tiles.back();
}

void TileGenerator::setCurrentTiles(const std::vector<SlotTile>* tiles) {
    m_currentTiles.clear();
    m_weights.clear();
    m_teaserWeights.clear();
    m_totalWeight = 0.0;
    m_teaserTotalWeight = 0.0;
    m_hasShortTile = false;
    m_plainTiles = true;
    m_hasMysteryTiles = false;
    m_hasRubyTiles = false;
    m_drawInfo.clear();
    if (tiles != nullptr) {
        for (const SlotTile& tile : *tiles) {
            const float weight = tile.probability;
            const bool teased = tile.extraFlags.anyExtraFlagConfigured || tile.isHighestPaying;
            const float teaserWeight =
                teased ? static_cast<float>(weight * m_teaserStripMultiplier) : weight;
            m_weights.emplace_back(tile.id, weight);
            m_teaserWeights.emplace_back(tile.id, teaserWeight);
            m_totalWeight += weight;
            m_teaserTotalWeight += teaserWeight;
            m_currentTiles.push_back(&tile);
            m_hasShortTile = m_hasShortTile || canBeShort(tile);
            const ExtraflagsContainer& flags = tile.extraFlags;
            m_plainTiles =
                m_plainTiles && !flags.stacked && !flags.stackedSingle && !flags.multiplier;
            m_hasMysteryTiles = m_hasMysteryTiles || flags.mystery;
            m_hasRubyTiles = m_hasRubyTiles || flags.ruby;
            TileDrawInfo& info = m_drawInfo.emplace_back();
            info.tile = &tile;
            const std::vector<int>* heights = stackHeights(tile);
            info.heights = heights != nullptr && !heights->empty() ? heights : nullptr;
            info.singleStack = flags.stackedSingle != nullptr;
            info.hasMultiplier = flags.multiplier != nullptr;
            info.multiplierProbability = flags.multiplier ? flags.multiplier->probability : 0;
        }
    }
    m_draw.build(m_weights, m_totalWeight);
    m_teaserDraw.build(m_teaserWeights, m_teaserTotalWeight);
    updateMysteryReplacingTiles();
}

const SlotTile* TileGenerator::generateTile(bool teaser) const {
    if (m_currentTiles.empty()) {
        return nullptr;
    }
    return m_currentTiles[(teaser ? m_teaserDraw : m_draw).draw()];
}

SimulationTile TileGenerator::generateSimulationTileFromSlotTile(const SlotTile* tile) const {
    SimulationTile result{tile, 1, false};
    if (tile == nullptr) {
        return result;
    }
    const std::vector<int>* heights = stackHeights(*tile);
    if (heights != nullptr && !heights->empty()) {
        const int last = static_cast<int>(heights->size()) - 1;
        result.height = (*heights)[RandomNumberGenerator::getRandomInteger(0, last)];
    }
    if (tile->extraFlags.multiplier) {
        result.hasMultiplier =
            tile->extraFlags.multiplier->probability >= RandomNumberGenerator::getRandomPercent();
    }
    return result;
}

SimulationTile TileGenerator::generateShortTile() const {
    if (!m_hasShortTile) {
        // Every tile of the mode is stacked taller than one cell: drawing until a short one
        // comes up would never end, so cut the draw to one cell instead.
        SimulationTile tile = generateSimulationTile(false);
        tile.height = 1;
        return tile;
    }
    SimulationTile tile;
    do {
        tile = generateSimulationTile(false);
    } while (tile.height != 1);
    return tile;
}

void TileGenerator::updateMysteryReplacingTiles() {
    m_mysteryReplacingTiles.clear();
    m_mysteryWeights.clear();
    m_mysteryTotalWeight = 0.0;
    m_mysteryInfoIndices.clear();
    for (std::size_t i = 0; i < m_currentTiles.size(); ++i) {
        const SlotTile* tile = m_currentTiles[i];
        const ExtraflagsContainer& flags = tile->extraFlags;
        if (flags.mystery || flags.ruby || flags.notSubstituteWild || flags.stacked ||
            flags.stackedSingle || flags.expanding || flags.expandingSingle) {
            continue;
        }
        m_mysteryReplacingTiles.push_back(tile);
        m_mysteryInfoIndices.push_back(i);
        m_mysteryWeights.push_back(m_weights[i]);
        m_mysteryTotalWeight += m_weights[i].second;
    }
    m_mysteryDraw.build(m_mysteryWeights, m_mysteryTotalWeight);
}

void TileGenerator::reGenerateMysteryReplacingSlotTile() {
    if (m_mysteryReplacingTiles.empty()) {
        m_mysteryReplacingTile = nullptr;
        return;
    }
    const std::size_t candidate = m_mysteryDraw.draw();
    m_mysteryReplacingTile = m_mysteryReplacingTiles[candidate];
    m_mysteryInfoIndex = m_mysteryInfoIndices[candidate];
}
