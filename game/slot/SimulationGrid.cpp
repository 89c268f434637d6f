#include "game/slot/SimulationGrid.h"

#include <algorithm>

#include "game/slot/RandomNumberGenerator.h"

void SimulationGrid::configure(const std::vector<int>* rowCounts) {
    m_rowCounts = rowCounts;
    const std::size_t reels = rowCounts ? rowCounts->size() : 0;
    m_reels.assign(reels, {});
    m_topOffsets.assign(reels, 0);
    m_bottomOffsets.assign(reels, 0);
    m_topRowIndex = -1;
    m_maxBottomOffset = 0;
    m_multiplierDataArray.clear();
    m_mysteryDataArray.clear();
}

void SimulationGrid::generateGrid() {
    m_topRowIndex = -1;
    if (m_generator.hasOnlyPlainTiles() && !m_generator.getCurrentTiles().empty()) {
        // Every tile one cell high and without a multiplier: a draw is the whole tile.
        fillPlainStrips(nullptr);
        return;
    }
    if (m_generator.getCurrentTiles().empty()) {
        fillStrips(
            [this](bool& singleStack) { return m_generator.generateStripTile(singleStack); });
        return;
    }
    const TileGenerator::StripTileDrawer drawer = m_generator.stripTileDrawer();
    fillStrips([&drawer](bool& singleStack) { return drawer.next(singleStack); });
}

template <typename Draw>
void SimulationGrid::fillStrips(const Draw& draw) {
    const int reels = getReelsCount();
    for (int reel = 0; reel < reels; ++reel) {
        ReelStrip& strip = m_reels[reel];
        strip.clear();
        // The row count in a local (the tiles stored below could alias it), and room for one
        // entry per row, so only a single-stack's extra copies need a check.
        const int rows = (*m_rowCounts)[reel];
        strip.reserveBack(static_cast<std::size_t>(std::max(rows, 0)));
        for (int i = 0; i < rows; ++i) {
            bool singleStack = false;
            SimulationTile tile = draw(singleStack);
            if (singleStack) {
                // A single-stack shows as that many separate one-cell copies.
                const int copies = tile.height;
                tile.height = 1;
                for (int copy = 0; copy < copies; ++copy) {
                    strip.push_back(tile);
                }
                strip.reserveBack(static_cast<std::size_t>(rows - i - 1));  // room again
                continue;
            }
            strip.pushBackUnchecked(tile);
        }
    }
}

void SimulationGrid::fillPlainStrips(SlotGrid* grid) {
    const TileGenerator::PlainTileDrawer drawer = m_generator.plainTileDrawer();
    const int reels = getReelsCount();
    for (int reel = 0; reel < reels; ++reel) {
        const int rows = std::max((*m_rowCounts)[reel], 0);
        ReelStrip& strip = m_reels[reel];
        strip.clear();
        // Through plain pointers: the strip's own counters would be reloaded after each draw.
        SimulationTile* out = strip.appendBack(static_cast<std::size_t>(rows));
        const SlotTile** cells = nullptr;
        if (grid != nullptr) {
            cells = grid->reelCells(reel);
            m_topOffsets[reel] = 0;  // the window is the whole strip
            m_bottomOffsets[reel] = 0;
        }
        for (int row = 0; row < rows; ++row) {
            const SlotTile* tile = drawer.next();
            out[row] = {tile, 1, false};
            if (cells != nullptr) {
                cells[row] = tile;
            }
        }
    }
}

bool SimulationGrid::canFuseExtraction(const SlotGrid& grid) const {
    if (!m_generator.hasOnlyPlainTiles() || m_generator.hasMysteryTiles() ||
        m_generator.getCurrentTiles().empty() || m_rowCounts == nullptr ||
        grid.getReelsCount() != getReelsCount()) {
        return false;
    }
    for (int reel = 0; reel < getReelsCount(); ++reel) {
        if ((*m_rowCounts)[reel] < 0 || grid.getRowsCountForReel(reel) != (*m_rowCounts)[reel]) {
            return false;
        }
    }
    return true;
}

void SimulationGrid::generateAndExtract(SlotGrid& grid) {
    if (!canFuseExtraction(grid)) {
        generateGrid();
        extractSlotGrid(grid);
        return;
    }
    // Plain one-cell tiles on strips exactly as tall as the window: the window can only
    // start at 0 (no draw), there is nothing to replace and no multiplier, so each drawn
    // tile goes to its strip and its cell at once. The draws are those of generateGrid then
    // extractSlotGrid, in the same order: every strip tile, then the mystery replacement.
    const int reels = getReelsCount();
    m_topOffsets.resize(reels);
    m_bottomOffsets.resize(reels);
    fillPlainStrips(&grid);
    m_topRowIndex = 1;
    m_maxBottomOffset = 0;
    m_multiplierDataArray.clear();
    m_mysteryDataArray.clear();
    m_generator.reGenerateMysteryReplacingSlotTile();
}

void SimulationGrid::extractSlotGrid(SlotGrid& grid) {
    const int reels = getReelsCount();
    m_topOffsets.resize(reels);
    m_bottomOffsets.resize(reels);
    m_multiplierDataArray.clear();
    m_mysteryDataArray.clear();
    m_generator.reGenerateMysteryReplacingSlotTile();
    // Strips drawn from tiles without mystery tiles hold none (normaliseGrid's padding comes
    // from the same tiles), so such modes skip the flag check. Nothing below changes the
    // replacement, and without one a mystery tile stays as it is.
    const bool replaceMysteries =
        m_generator.hasMysteryTiles() && m_generator.getMysteryReplacingTile() != nullptr;
    // Locals, not members: the cells written below could alias them for the compiler.
    BufferedMersenneTwister& generator = RandomNumberGenerator::engine();
    const int* const stripRows = m_rowCounts->data();
    int* const topOffsets = m_topOffsets.data();
    int* const bottomOffsets = m_bottomOffsets.data();
    int topRowIndex = 1;
    int maxBottomOffset = 0;

    for (int reel = 0; reel < reels; ++reel) {
        const ReelStrip& strip = m_reels[reel];
        const int cells = strip.cells();
        const int rows = grid.getRowsCountForReel(reel);
        const int windowStart =
            RandomNumberGenerator::getRandomInteger(generator, 0, cells - stripRows[reel]);
        topOffsets[reel] = windowStart;
        topRowIndex = std::max(topRowIndex, windowStart);
        const int bottomOffset = cells - (windowStart + rows);
        bottomOffsets[reel] = bottomOffset;
        maxBottomOffset = std::max(maxBottomOffset, bottomOffset);

        const SlotTile** const cellsOut = grid.reelCells(reel);
        if (strip.oneCellEntries()) {
            // Entries and cells coincide: the visible entries are the window itself.
            const SimulationTile* const visibleEntries = strip.begin() + windowStart;
            for (int row = 0; row < rows; ++row) {
                extractCell(reel, row, visibleEntries[row], replaceMysteries, cellsOut);
            }
            continue;
        }
        // A stack covers several cells: the window's cells are found by walking the entries
        // from the top, each covering as many cells as it is high.
        const SimulationTile* entry = strip.begin();
        const SimulationTile* const entriesEnd = strip.end();
        int entryEnd = entry != entriesEnd ? entry->height : 0;  // first cell after *entry
        for (int row = 0; row < rows; ++row) {
            while (windowStart + row >= entryEnd && entry + 1 < entriesEnd) {
                ++entry;
                entryEnd += entry->height;
            }
            extractCell(reel, row, *entry, replaceMysteries, cellsOut);
        }
    }
    m_topRowIndex = topRowIndex;
    m_maxBottomOffset = maxBottomOffset;
}

void SimulationGrid::normaliseGrid() {
    for (int reel = 0; reel < getReelsCount(); ++reel) {
        for (int above = m_topOffsets[reel]; above < m_topRowIndex; ++above) {
            m_reels[reel].push_front(m_generator.generateShortTile());
        }
        for (int below = m_bottomOffsets[reel]; below < m_maxBottomOffset; ++below) {
            m_reels[reel].push_back(m_generator.generateShortTile());
        }
    }
}

const SimulationTile& SimulationGrid::getSimulationTileByPosition(
    const TilePosition& position) const {
    const int targetCell = m_topRowIndex + position.row;
    if (position.reel >= 0 && position.reel < getReelsCount()) {
        int cell = 0;
        for (const SimulationTile& tile : m_reels[position.reel]) {
            if (targetCell >= cell && targetCell < cell + tile.height) {
                return tile;
            }
            cell += tile.height;
        }
    }
    return m_reels[0].front();
}
