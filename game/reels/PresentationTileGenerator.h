#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "game/slot/TileGenerator.h"

// The tiles the reels show that are not part of a result: the filler that scrolls past while
// a reel spins and the stack heights of views made from a bare tile. They follow the slot
// engine's current tiles and weights but draw from a generator of their own, so the slot
// engine's random sequence (and with it every spin for a given seed) does not depend on frame
// rate, reel speed or what the screen happens to show.
//
// Borrows the TileGenerator, which must outlive it.
class PresentationTileGenerator {
public:
    explicit PresentationTileGenerator(const TileGenerator& slotGenerator);

    // Seeded from the random device at construction; tests and replays seed it themselves.
    void seed(std::uint32_t value) { m_random.seed(value); }

    // A weighted draw over the current mode's tiles (teaser weights when `teaser`), with a
    // random stack height and multiplier as the slot engine would give it. An empty tile
    // (null slotTile) when the mode has no tiles.
    SimulationTile generateSimulationTile(bool teaser);
    SimulationTile generateSimulationTileFromSlotTile(const SlotTile* tile);

    std::mt19937& random() { return m_random; }

private:
    void refreshWeights();
    double uniform(double a, double b);

    const TileGenerator& m_slotGenerator;
    std::mt19937 m_random;
    // Running sums of the weights, rebuilt when the slot engine's tiles or teaser factor change.
    std::vector<double> m_sums;
    std::vector<double> m_teaserSums;
    const SlotTile* const* m_tilesSeen = nullptr;
    std::size_t m_countSeen = 0;
    double m_teaserFactorSeen = 0.0;
};
