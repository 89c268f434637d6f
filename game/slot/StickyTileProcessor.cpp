/*
 * Keeps a list of tiles that hold their cells over several spins. The list is filled from a mode's
 * start settings or a restored copy, and grows from winning sticky tiles. At each spin the entries
 * are expired, moved and aged, in that order, and then written over the drawn grid. The comparison
 * of remainingSpins with duration carries the state between these steps: while they are equal, the
 * tile has not been applied yet.
 */
#include "game/slot/StickyTileProcessor.h"

#include <algorithm>

#include "game/slot/RandomNumberGenerator.h"

std::pair<bool, int> StickyTileProcessor::getWrappedPosition(int position, int count, int step) {
    std::pair<bool, int> result{false, position};
    // Going up, the tile bounces off the last index: position 3 of 5 with step 2 has one cell
    // left, so it goes to 4 and back to 3 (10 - 3 - 2 - 2).
    if (step > 0) {
        const int d = step;
        result = count - position - 1 < d ? std::pair{true, 2 * count - position - d - 2}
                                          : std::pair{false, position + d};
    } else if (step < 0) {
        // Going down, it bounces off index 0: position 1 with step -2 lands on 1.
        const int d = -step;
        result = position < d ? std::pair{true, d - position} : std::pair{false, position - d};
    }
    // Steps as large as the range are refused when the level loads; clamping keeps a tile on
    // the grid should one get here anyway.
    result.second = std::clamp(result.second, 0, std::max(0, count - 1));
    return result;
}

void StickyTileProcessor::reset(const std::vector<int>* rowCounts,
                                const std::vector<SlotTile>* tiles) {
    // Set before the start tiles are placed, since that step reads it. Only the pointer is kept,
    // so the row counts must outlive their use here.
    m_rowCounts = rowCounts;
    m_stickyTiles.clear();
    if (tiles != nullptr) {
        setStickyTilesWithStartParameter(*tiles);
    }
}

void StickyTileProcessor::restore(const std::vector<int>* rowCounts,
                                  const std::vector<StickySlotTile>& tiles) {
    m_rowCounts = rowCounts;
    m_stickyTiles.clear();
    for (const StickySlotTile& tile : tiles) {
        // The copy keeps its remaining spins: a tile stored at 2 of 5 moves on the next spin and
        // is left with 1.
        m_stickyTiles.push_back(std::make_shared<StickySlotTile>(tile));
    }
}

// Gives 0 for an unknown reel, which the callers' clamping turns into row 0.
int StickyTileProcessor::rowsOnReel(int reel) const {
    if (m_rowCounts == nullptr || reel < 0 || reel >= static_cast<int>(m_rowCounts->size())) {
        return 0;
    }
    return (*m_rowCounts)[reel];
}

void StickyTileProcessor::setStickyTilesWithStartParameter(const std::vector<SlotTile>& tiles) {
    if (m_rowCounts == nullptr) {
        return;
    }
    for (const SlotTile& tile : tiles) {
        const auto& flag = tile.extraFlags.sticky;
        if (!flag || !flag->hasStart) {
            continue;
        }
        // Cells not fixed by this tile's own start positions. The scan order matters: it decides
        // which cell a drawn index stands for.
        std::vector<TilePosition> free;
        for (int reel = 0; reel < static_cast<int>(m_rowCounts->size()); ++reel) {
            for (int row = 0; row < (*m_rowCounts)[reel]; ++row) {
                const TilePosition cell{reel, row};
                if (std::find(flag->startPositions.begin(), flag->startPositions.end(), cell) ==
                    flag->startPositions.end()) {
                    free.push_back(cell);
                }
            }
        }
        std::vector<TilePosition> chosen = flag->startPositions;
        // Draws without replacement: the last free cell fills the hole of the chosen one. Index 1
        // of A, B, C, D takes B and leaves A, D, C. With fewer free cells than randomCount, the
        // loop stops once all are taken.
        for (int i = 0; i < flag->randomCount && !free.empty(); ++i) {
            const int index =
                RandomNumberGenerator::getRandomInteger(0, static_cast<int>(free.size()) - 1);
            chosen.push_back(free[index]);
            free[index] = free.back();
            free.pop_back();
        }
        for (const TilePosition& cell : chosen) {
            // The entry points into the tiles passed in, so that vector must stay in place while
            // the sticky lives.
            m_stickyTiles.push_back(std::make_shared<StickySlotTile>(
                StickySlotTile{&tile, cell, flag->duration, flag->duration, {}, {}}));
        }
    }
}

void StickyTileProcessor::applyExistingStickies(SlotGrid& grid) {
    if (m_stickyTiles.empty()) {
        return;  // nothing to age, move or write
    }
    updateExistingStickyTiles();
    replaceGridTilesWithStickies(grid);
}

// With duration 3, the first spin leaves the tile in place and counts down to 2, the next two move
// it and reach 0, and the fourth removes it: it shows on exactly three spins. Ageing before moving
// would make it move on its first spin.
void StickyTileProcessor::updateExistingStickyTiles() {
    removeExpiredStickyTiles();
    moveStickyTiles();
    updateDurations();
}

void StickyTileProcessor::removeExpiredStickyTiles() {
    std::erase_if(m_stickyTiles, [](const auto& sticky) { return sticky->remainingSpins <= 0; });
}

void StickyTileProcessor::moveStickyTiles() {
    const int reels = m_rowCounts ? static_cast<int>(m_rowCounts->size()) : 0;
    for (const auto& sticky : m_stickyTiles) {
        if (sticky->remainingSpins == sticky->duration) {
            continue;  // not moved on the first spin it is applied
        }
        // Both are cleared because a random move sets only one of them; the other would still
        // report an earlier move.
        sticky->reelDisplacement = {};
        sticky->rowDisplacement = {};
        const StickyExtraFlag& flag = *sticky->slotTile->extraFlags.sticky;
        // The height of the reel the tile is leaving, used for the row bounce. The clamp at the
        // end fits the row to the reel it reaches: row 3 becomes row 2 on a reel of three rows.
        const int rows = rowsOnReel(sticky->position.reel);
        if (flag.randomDirection) {
            // The axis is drawn before the sign; swapping the two draws would change the moves a
            // given random sequence produces.
            const bool alongReels = RandomNumberGenerator::getRandomInteger(0, 1) == 1;
            const int step = RandomNumberGenerator::getRandomInteger(0, 1) == 1 ? 1 : -1;
            if (alongReels) {
                auto [wrapped, reel] = getWrappedPosition(sticky->position.reel, reels, step);
                sticky->reelDisplacement = {wrapped, step};
                sticky->position.reel = reel;
            } else {
                auto [wrapped, row] = getWrappedPosition(sticky->position.row, rows, step);
                sticky->rowDisplacement = {wrapped, step};
                sticky->position.row = row;
            }
        } else {
            auto [reelWrapped, reel] =
                getWrappedPosition(sticky->position.reel, reels, flag.reelStep);
            auto [rowWrapped, row] = getWrappedPosition(sticky->position.row, rows, flag.rowStep);
            sticky->reelDisplacement = {reelWrapped, flag.reelStep};
            sticky->rowDisplacement = {rowWrapped, flag.rowStep};
            sticky->position = {reel, row};
        }
        // A reel with fewer rows than the tile's row would put it off the grid.
        sticky->position.row =
            std::clamp(sticky->position.row, 0, std::max(0, rowsOnReel(sticky->position.reel) - 1));
    }
}

void StickyTileProcessor::updateDurations() {
    for (const auto& sticky : m_stickyTiles) {
        --sticky->remainingSpins;
    }
}

void StickyTileProcessor::replaceGridTilesWithStickies(SlotGrid& grid) const {
    for (const auto& sticky : m_stickyTiles) {
        const TilePosition& p = sticky->position;
        // The reel is tested first because the row count is looked up by reel.
        if (p.reel < grid.getReelsCount() && p.row < grid.getRowsCountForReel(p.reel)) {
            grid.setSlotTile(sticky->slotTile, p.reel, p.row);
        }
    }
}

void StickyTileProcessor::detectNewStickyTiles(const SlotGrid& grid,
                                               const std::vector<WinData>& wins) {
    for (const WinData& win : wins) {
        for (const TilePosition& position : win.positions) {
            const SlotTile* tile = grid.getSlotTile(position.reel, position.row);
            if (tile == nullptr || !tile->extraFlags.sticky) {
                continue;
            }
            // The list already includes entries added in this call, so a cell shared by two wins
            // is added once. A sticky already there keeps its remaining spins.
            const bool occupied =
                std::any_of(m_stickyTiles.begin(), m_stickyTiles.end(),
                            [&](const auto& sticky) { return sticky->position == position; });
            if (occupied) {
                continue;
            }
            const int duration = tile->extraFlags.sticky->duration;
            // Starting with the full duration keeps the tile on its winning cell for the next
            // spin.
            m_stickyTiles.push_back(std::make_shared<StickySlotTile>(
                StickySlotTile{tile, position, duration, duration, {}, {}}));
        }
    }
}
