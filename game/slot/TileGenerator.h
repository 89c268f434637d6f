#pragma once

#include <utility>
#include <vector>

#include "game/slot/CompiledMode.h"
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

// Weighted draws over the current mode's tiles, read from the mode's compiled table (its
// cumulative weights, stack heights and multiplier chances); the only table of its own is the
// teaser draw, which depends on the teaser strip multiplier set at run time.
class TileGenerator {
public:
    using Weights = std::vector<std::pair<int, float>>;

    // The mode's tiles and their compiled table (both kept by the level definition and
    // outliving this use). Null tiles: no mode.
    void setCurrentTiles(const std::vector<SlotTile>* tiles, const CompiledMode* compiled);
    // For callers without a level manager: compiles the tiles into a table of its own.
    void setCurrentTiles(const std::vector<SlotTile>* tiles);
    void setTeaserStripMultiplier(double multiplier) { m_teaserStripMultiplier = multiplier; }
    double getTeaserStripMultiplier() const { return m_teaserStripMultiplier; }

    const SlotTile* generateTile(bool teaser) const;
    SimulationTile generateSimulationTileFromSlotTile(const SlotTile* tile) const;
    SimulationTile generateSimulationTile(bool teaser) const {
        if (m_currentTiles.empty()) {
            return {};
        }
        const std::size_t index = (teaser ? m_teaserDraw : m_mode->draw).draw();
        // Modes without stacks or multipliers need no per-tile flag checks.
        return m_mode->plainTiles ? SimulationTile{m_tiles + index, 1, false}
                                  : simulationTileFor(index);
    }
    // generateSimulationTile(false), also telling whether the tile is a single-stack.
    SimulationTile generateStripTile(bool& singleStack) const {
        if (m_currentTiles.empty()) {
            singleStack = false;
            return {};
        }
        const std::size_t index = m_mode->draw.draw();
        singleStack = m_mode->tiles[index].singleStack;
        return m_mode->plainTiles ? SimulationTile{m_tiles + index, 1, false}
                                  : simulationTileFor(index);
    }
    // generateSimulationTile(false)'s tile when hasOnlyPlainTiles() and there are tiles.
    const SlotTile* generatePlainTile() const { return m_tiles + m_mode->draw.draw(); }
    // generatePlainTile() for loops of many draws; valid until the tiles change.
    class PlainTileDrawer {
    public:
        PlainTileDrawer(const SlotTile* tiles, const CumulativeWeights& draw)
            : m_tiles(tiles), m_drawer(draw) {}
        const SlotTile* next() const { return m_tiles + m_drawer.draw(); }

    private:
        const SlotTile* m_tiles;
        CumulativeWeights::Drawer m_drawer;
    };
    PlainTileDrawer plainTileDrawer() const { return {m_tiles, m_mode->draw}; }
    // generateStripTile() for loops of many draws, when there are tiles and they are not all
    // plain; valid until the tiles change, on the thread that made it.
    class StripTileDrawer {
    public:
        StripTileDrawer(const SlotTile* tiles, const CompiledMode& mode)
            : m_tiles(tiles),
              m_info(mode.tiles.data()),
              m_drawer(mode.draw),
              m_generator(&RandomNumberGenerator::engine()) {}
        SimulationTile next(bool& singleStack) const {
            const std::size_t index = m_drawer.draw();
            const CompiledTile& info = m_info[index];
            singleStack = info.singleStack;
            return simulationTileFor(m_tiles + index, info, *m_generator);
        }

        // The steps of next() for fills that branch on the tile's kind: the drawn index
        // (drawIndexByWords when drawsByWords()), the tile, whether the draw is the whole
        // tile (one cell, nothing more drawn), whether it is a single-stack, and the tile with
        // its stack height and multiplier drawn.
        bool drawsByWords() const { return m_drawer.byWords(); }
        std::size_t drawIndex() const { return m_drawer.draw(); }
        std::size_t drawIndexByWords() const { return m_drawer.drawByWords(); }
        const SlotTile* tileAt(std::size_t index) const { return m_tiles + index; }
        bool drawnWhole(std::size_t index) const { return m_info[index].drawnWhole; }
        bool singleStack(std::size_t index) const { return m_info[index].singleStack; }
        SimulationTile completeTile(std::size_t index) const {
            return simulationTileFor(m_tiles + index, m_info[index], *m_generator);
        }

    private:
        const SlotTile* m_tiles;
        const CompiledTile* m_info;
        CumulativeWeights::Drawer m_drawer;
        BufferedMersenneTwister* m_generator;
    };
    StripTileDrawer stripTileDrawer() const { return {m_tiles, *m_mode}; }
    // True when no current tile is stacked, single-stacked or carries a multiplier.
    bool hasOnlyPlainTiles() const { return m_mode == nullptr || m_mode->plainTiles; }
    // Whether any current tile has the mystery flag.
    bool hasMysteryTiles() const { return m_mode != nullptr && m_mode->hasMysteryTiles; }
    bool hasRubyTiles() const { return m_mode != nullptr && m_mode->hasRubyTiles; }
    SimulationTile generateShortTile() const;

    void reGenerateMysteryReplacingSlotTile();
    SimulationTile generateMysteryReplacingSimulationTile() const {
        // The replacement may still be the previous mode's until the next spin picks one.
        const bool current = m_mysteryReplacingTile != nullptr && m_mode != nullptr &&
                             m_mysteryIndex < m_currentTiles.size() &&
                             m_tiles + m_mysteryIndex == m_mysteryReplacingTile;
        return current ? simulationTileFor(m_mysteryIndex)
                       : generateSimulationTileFromSlotTile(m_mysteryReplacingTile);
    }

    const std::vector<const SlotTile*>& getCurrentTiles() const { return m_currentTiles; }
    const Weights& getWeights() const { return m_mode != nullptr ? m_mode->weights : kNoWeights; }
    const Weights& getTeaserWeights() const { return m_teaserWeights; }
    const std::vector<const SlotTile*>& getMysteryReplacingTiles() const {
        return m_mysteryReplacingTiles;
    }
    const SlotTile* getMysteryReplacingTile() const { return m_mysteryReplacingTile; }

    static const SlotTile* generateRandomTile(const std::vector<const SlotTile*>& tiles,
                                              double totalWeight, const Weights& weights);

private:
    static inline const Weights kNoWeights{};

    SimulationTile simulationTileFor(std::size_t index) const {
        return simulationTileFor(m_tiles + index, m_mode->tiles[index],
                                 RandomNumberGenerator::engine());
    }
    // The drawn tile's stack height and multiplier, drawn from `generator` (in that order).
    static SimulationTile simulationTileFor(const SlotTile* tile, const CompiledTile& info,
                                            BufferedMersenneTwister& generator);

    const SlotTile* m_tiles = nullptr;     // the mode's tiles, by index
    const CompiledMode* m_mode = nullptr;  // their compiled table
    CompiledMode m_ownMode;                // when compiled here (setCurrentTiles(tiles))
    std::vector<const SlotTile*> m_currentTiles;
    std::vector<const SlotTile*> m_mysteryReplacingTiles;
    Weights m_teaserWeights;
    CumulativeWeights m_teaserDraw;
    std::size_t m_mysteryIndex = 0;  // tile index of the current mystery replacement

    double m_teaserStripMultiplier = 1.0;
    const SlotTile* m_mysteryReplacingTile = nullptr;
};

inline SimulationTile TileGenerator::simulationTileFor(const SlotTile* tile,
                                                       const CompiledTile& info,
                                                       BufferedMersenneTwister& generator) {
    SimulationTile result{tile, 1, false};
    if (info.stackHeights != nullptr) {
        const int last = static_cast<int>(info.stackHeights->size()) - 1;
        result.height =
            (*info.stackHeights)[RandomNumberGenerator::getRandomInteger(generator, 0, last)];
    }
    if (info.hasMultiplier) {
        result.hasMultiplier =
            info.multiplierProbability >= RandomNumberGenerator::getRandomPercent(generator);
    }
    return result;
}
