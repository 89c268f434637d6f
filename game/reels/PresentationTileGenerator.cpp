/*
 * Draws filler tiles by weight: the weights become running sums, a random number picks an index
 * into them, and the tile at that index gets a stack height and a multiplier flag. The sums are
 * cached and checked against the slot engine before each weighted draw. Index i of the sums stands
 * for tile i, so the engine's weights must iterate in the order of its current tiles.
 */
#include "game/reels/PresentationTileGenerator.h"

#include <algorithm>

namespace {
void buildSums(const TileGenerator::Weights& weights, std::vector<double>& sums) {
    sums.clear();
    double total = 0.0;
    for (const auto& entry : weights) {
        total += entry.second;
        sums.push_back(total);
    }
}

// Finds the first sum above r. Weights 2, 0, 3 give sums 2, 2, 5: r = 1.9 picks index 0 and r = 2
// picks index 2, so the zero weight is passed over. The fallback to the last index covers an r
// that rounds up to the total; sums must not be empty.
std::size_t pick(const std::vector<double>& sums, double r) {
    const auto it = std::upper_bound(sums.begin(), sums.end(), r);
    return it == sums.end() ? sums.size() - 1 : static_cast<std::size_t>(it - sums.begin());
}
}  // namespace

PresentationTileGenerator::PresentationTileGenerator(const TileGenerator& slotGenerator)
    : m_slotGenerator(slotGenerator), m_random(std::random_device{}()) {}

double PresentationTileGenerator::uniform(double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(m_random);
}

void PresentationTileGenerator::refreshWeights() {
    const std::vector<const SlotTile*>& tiles = m_slotGenerator.getCurrentTiles();
    const double factor = m_slotGenerator.getTeaserStripMultiplier();
    // The address and size of the tile list and the teaser factor together act as the cache key.
    if (tiles.data() == m_tilesSeen && tiles.size() == m_countSeen &&
        factor == m_teaserFactorSeen) {
        return;
    }
    buildSums(m_slotGenerator.getWeights(), m_sums);
    buildSums(m_slotGenerator.getTeaserWeights(), m_teaserSums);
    m_tilesSeen = tiles.data();
    m_countSeen = tiles.size();
    m_teaserFactorSeen = factor;
}

SimulationTile PresentationTileGenerator::generateSimulationTile(bool teaser) {
    refreshWeights();
    const std::vector<const SlotTile*>& tiles = m_slotGenerator.getCurrentTiles();
    const std::vector<double>& sums = teaser ? m_teaserSums : m_sums;
    // An index drawn from sums of another length could fall outside the tiles.
    if (tiles.empty() || sums.size() != tiles.size()) {
        return {};
    }
    const double total = sums.back();
    // When the weights add up to 0 there is nothing to draw from, so the first tile is taken.
    const std::size_t index = total > 0.0 ? pick(sums, uniform(0.0, total)) : 0;
    return generateSimulationTileFromSlotTile(tiles[index]);
}

SimulationTile PresentationTileGenerator::generateSimulationTileFromSlotTile(const SlotTile* tile) {
    SimulationTile result{tile, 1, false};
    if (tile == nullptr) {
        return result;
    }
    const ExtraflagsContainer& flags = tile->extraFlags;
    const std::vector<int>* heights = flags.stacked         ? &flags.stacked->heights
                                      : flags.stackedSingle ? &flags.stackedSingle->heights
                                                            : nullptr;
    // Without listed heights the tile stays one cell high and no random number is used up.
    if (heights != nullptr && !heights->empty()) {
        const int last = static_cast<int>(heights->size()) - 1;
        result.height =
            std::max(1, (*heights)[std::uniform_int_distribution<int>(0, last)(m_random)]);
    }
    if (flags.multiplier) {
        // The probability is a percentage: 25 passes for about a quarter of the draws, 100 for all
        // of them.
        result.hasMultiplier = flags.multiplier->probability >= uniform(0.0, 100.0);
    }
    return result;
}
