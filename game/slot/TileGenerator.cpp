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

std::vector<double> TileGenerator::runningSums(const Weights& weights) {
    std::vector<double> sums;
    sums.reserve(weights.size());
    double runningSum = 0.0;
    for (const auto& weight : weights) {
        runningSum += weight.second;
        sums.push_back(runningSum);
    }
    return sums;
}

const SlotTile* TileGenerator::drawFromRunningSums(const std::vector<const SlotTile*>& tiles,
                                                   double totalWeight,
                                                   const std::vector<double>& sums) {
    if (tiles.empty()) {
        return nullptr;
    }
    const double r = RandomNumberGenerator::getRandomNumber(0.0, totalWeight);
    // The first tile whose running sum is strictly greater than r; the last one on rounding.
    const auto found = std::upper_bound(sums.begin(), sums.end(), r);
    return found == sums.end() ? tiles.back() : tiles[found - sums.begin()];
}

void TileGenerator::setCurrentTiles(const std::vector<SlotTile>* tiles) {
    m_currentTiles.clear();
    m_weights.clear();
    m_teaserWeights.clear();
    m_totalWeight = 0.0;
    m_teaserTotalWeight = 0.0;
    m_hasShortTile = false;
    m_plainTiles = true;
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
        }
    }
    m_runningSums = runningSums(m_weights);
    m_teaserRunningSums = runningSums(m_teaserWeights);
    updateMysteryReplacingTiles();
}

const SlotTile* TileGenerator::generateTile(bool teaser) const {
    return teaser ? drawFromRunningSums(m_currentTiles, m_teaserTotalWeight, m_teaserRunningSums)
                  : drawFromRunningSums(m_currentTiles, m_totalWeight, m_runningSums);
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
    for (std::size_t i = 0; i < m_currentTiles.size(); ++i) {
        const SlotTile* tile = m_currentTiles[i];
        const ExtraflagsContainer& flags = tile->extraFlags;
        if (flags.mystery || flags.ruby || flags.notSubstituteWild || flags.stacked ||
            flags.stackedSingle || flags.expanding || flags.expandingSingle) {
            continue;
        }
        m_mysteryReplacingTiles.push_back(tile);
        m_mysteryWeights.push_back(m_weights[i]);
        m_mysteryTotalWeight += m_weights[i].second;
    }
    m_mysteryRunningSums = runningSums(m_mysteryWeights);
}

void TileGenerator::reGenerateMysteryReplacingSlotTile() {
    m_mysteryReplacingTile =
        drawFromRunningSums(m_mysteryReplacingTiles, m_mysteryTotalWeight, m_mysteryRunningSums);
}
