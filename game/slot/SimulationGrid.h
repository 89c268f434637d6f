#pragma once

#include <cstdint>
#include <vector>

#include "game/slot/ReelStrip.h"
#include "game/slot/SlotGrid.h"
#include "game/slot/TileGenerator.h"

// The generated reel strips of one spin and the window on each strip that became visible.
// The reel presentation draws the strips, so offsets and padding are part of the contract.
class SimulationGrid {
public:
    explicit SimulationGrid(TileGenerator& generator) : m_generator(generator) {}

    void configure(const std::vector<int>* rowCounts);
    // Generation stage: every strip emptied and refilled with one drawn tile per row of its
    // reel (a single-stack as that many one-cell copies).
    void generateGrid();
    // Extraction stage: a window drawn on each strip, its cells copied into `grid`, mystery
    // tiles replaced and multipliers listed. Reads only the strips (each knows the cells it
    // covers) and the generator's current tiles, so the strips must have been drawn from
    // those tiles (generateGrid, or normaliseGrid after it).
    void extractSlotGrid(SlotGrid& grid);
    // generateGrid() then extractSlotGrid(grid), with the same draws and results; one pass
    // when the mode's tiles are all plain one-cell tiles on strips as tall as the window.
    void generateAndExtract(SlotGrid& grid);
    void normaliseGrid();

    int getReelsCount() const { return static_cast<int>(m_reels.size()); }
    int getTopRowIndex() const { return m_topRowIndex; }
    int getMaxBottomOffset() const { return m_maxBottomOffset; }
    int getSimulationTilesCount(int reel) const { return static_cast<int>(m_reels[reel].size()); }
    const SimulationTile& getSimulationTile(int reel, int index) const {
        return m_reels[reel][index];
    }
    const SimulationTile& getSimulationTileByPosition(const TilePosition& position) const;
    const std::vector<int>& getTopOffsets() const { return m_topOffsets; }
    const std::vector<int>& getBottomOffsets() const { return m_bottomOffsets; }
    const std::vector<MultiplierTile>& getMultiplierDataArray() const {
        return m_multiplierDataArray;
    }
    const std::vector<MysteryTileData>& getMysteryDataArray() const { return m_mysteryDataArray; }

private:
    bool canFuseExtraction(const SlotGrid& grid) const;
    // One visible cell of the extraction: its tile into cellsOut[row], a mystery tile replaced
    // when `replaceMysteries`, a multiplier listed.
    void extractCell(int reel, int row, const SimulationTile& entry, bool replaceMysteries,
                     const SlotTile** cellsOut) {
        const SimulationTile* visible = &entry;
        if (replaceMysteries && visible->slotTile != nullptr &&
            visible->slotTile->extraFlags.mystery) {
            const SimulationTile replacement = m_generator.generateMysteryReplacingSimulationTile();
            m_mysteryDataArray.push_back({replacement, {reel, row}});
            visible = &m_mysteryDataArray.back().tile;
        }
        cellsOut[row] = visible->slotTile;
        if (visible->hasMultiplier) {
            m_multiplierDataArray.push_back(
                {visible->slotTile, {reel, row}, visible->slotTile->extraFlags.multiplier->value});
        }
    }
    // The one plain-tile fill: every strip emptied and refilled with as many one-cell tiles as
    // its reel has rows, each also written to its cell of `grid` when given (the fused
    // extraction, whose grid has exactly those rows; its window offsets are then all 0).
    void fillPlainStrips(SlotGrid* grid);
    // Every strip emptied and refilled with one drawn tile per row of its reel, `draw` being
    // the generator's strip draw (it also says whether the tile is a single-stack).
    template <typename Draw>
    void fillStrips(const Draw& draw);

    TileGenerator& m_generator;
    const std::vector<int>* m_rowCounts = nullptr;
    std::vector<ReelStrip> m_reels;
    std::vector<int> m_topOffsets;
    std::vector<int> m_bottomOffsets;
    int m_topRowIndex = -1;
    int m_maxBottomOffset = 0;
    std::vector<MultiplierTile> m_multiplierDataArray;
    std::vector<MysteryTileData> m_mysteryDataArray;
};
