/*
 * Draws tiles by weight and completes them with a stack height and a multiplier flag. Setting the
 * tiles links the tile array to its compiled table by index and rebuilds the teaser weights; the
 * draws then turn an index into a tile pointer. The mystery replacement is picked separately and
 * kept until the next pick, even across a mode change.
 */
#include "game/slot/TileGenerator.h"

#include <algorithm>

#include "game/slot/RandomNumberGenerator.h"

namespace {
// A tile carrying both flags uses the stacked heights.
const std::vector<int>* stackHeights(const SlotTile& tile) {
    if (tile.extraFlags.stacked) {
        return &tile.extraFlags.stacked->heights;
    }
    if (tile.extraFlags.stackedSingle) {
        return &tile.extraFlags.stackedSingle->heights;
    }
    return nullptr;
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
        // Weights run parallel to tiles. With weights 1, 2, 1 and r = 2.5, the sums 1 and 3 select
        // the second tile. The strict comparison keeps a zero weight from being hit when r is 0.
        runningSum += weights[i].second;
        if (runningSum > r) {
            return tiles[i];
        }
    }
    // Reached when r is not below the final sum, for instance through rounding in totalWeight.
    return tiles.back();
}

void TileGenerator::setCurrentTiles(const std::vector<SlotTile>* tiles) {
    m_ownMode = tiles != nullptr ? compileMode(*tiles) : CompiledMode{};
    setCurrentTiles(tiles, &m_ownMode);
}

void TileGenerator::setCurrentTiles(const std::vector<SlotTile>* tiles,
                                    const CompiledMode* compiled) {
    m_currentTiles.clear();
    m_teaserWeights.clear();
    m_mysteryReplacingTiles.clear();
    m_tiles = nullptr;
    m_mode = nullptr;
    double teaserTotal = 0.0;
    // The table is read with tile indices, so a size mismatch is treated as having no mode, and
    // draws then give a null tile.
    if (tiles != nullptr && compiled != nullptr && compiled->tiles.size() == tiles->size()) {
        m_tiles = tiles->data();
        m_mode = compiled;
        for (std::size_t i = 0; i < tiles->size(); ++i) {
            m_currentTiles.push_back(m_tiles + i);
            const float weight = (*tiles)[i].probability;
            const float teaserWeight = compiled->tiles[i].teased
                                           ? static_cast<float>(weight * m_teaserStripMultiplier)
                                           : weight;
            m_teaserWeights.emplace_back((*tiles)[i].id, teaserWeight);
            // Sums the weights after rounding to float, so the total matches the stored values. A
            // teased tile of weight 2 with multiplier 1.5 adds 3.
            teaserTotal += teaserWeight;
        }
        for (std::size_t index : compiled->mysteryCandidates) {
            m_mysteryReplacingTiles.push_back(m_tiles + index);
        }
    }
    m_teaserDraw.build(m_teaserWeights, teaserTotal);
    // The mystery replacement stays the previous mode's until the next spin picks one.
}

const SlotTile* TileGenerator::generateTile(bool teaser) const {
    // Also guards m_mode, which is null whenever the list is empty through a missing mode.
    if (m_currentTiles.empty()) {
        return nullptr;
    }
    return m_tiles + (teaser ? m_teaserDraw : m_mode->draw).draw();
}

// Reads the tile's own flags instead of the compiled table, so it also works for a replacement
// left from the previous mode. The height is drawn before the multiplier, as in simulationTileFor.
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
    if (m_mode == nullptr || !m_mode->hasShortTile) {
        // Every tile of the mode is stacked taller than one cell: drawing until a short one
        // comes up would never end, so cut the draw to one cell instead.
        SimulationTile tile = generateSimulationTile(false);
        tile.height = 1;
        return tile;
    }
    SimulationTile tile;
    // Redraws the whole tile, so each rejected one uses up random numbers too.
    do {
        tile = generateSimulationTile(false);
    } while (tile.height != 1);
    return tile;
}

void TileGenerator::reGenerateMysteryReplacingSlotTile() {
    if (m_mysteryReplacingTiles.empty()) {
        m_mysteryReplacingTile = nullptr;
        return;
    }
    // The draw gives a place in the candidate list, not a tile index: with candidates 2 and 5, a
    // draw of 1 means tile 5.
    const std::size_t candidate = m_mode->mysteryDraw.draw();
    m_mysteryIndex = m_mode->mysteryCandidates[candidate];
    m_mysteryReplacingTile = m_tiles + m_mysteryIndex;
}
