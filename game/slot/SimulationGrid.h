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
    void generateGrid();
    void extractSlotGrid(SlotGrid& grid);
    // generateGrid() then extractSlotGrid(grid), with the same draws and results; fused into
    // one pass when the mode's tiles are all plain one-cell tiles.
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
    // Per reel, from the last generateGrid: its cell count and whether every entry is one
    // cell high (then cells and entries coincide and extraction needs no cell list).
    std::vector<int> m_generatedCells;
    std::vector<std::uint8_t> m_generatedAllSingle;
    bool m_generatedWithoutMystery = false;  // drawn from a mode without mystery tiles
    bool m_generationIsCurrent = false;      // strips unchanged since generateGrid
    std::vector<int> m_topOffsets;
    std::vector<int> m_bottomOffsets;
    int m_topRowIndex = -1;
    int m_maxBottomOffset = 0;
    std::vector<MultiplierTile> m_multiplierDataArray;
    std::vector<MysteryTileData> m_mysteryDataArray;
};
