/*
 * Tests the configured triggers against a grid and, in a second class, finds the reel where
 * tension should begin. The detectTriggers overloads differ only in how they find a trigger's
 * tile; they all end in detect, which asks the trigger's rule, reports the fired data to the
 * outcome storage and sorts the transitions. Triggers and winlines are held as plain pointers, so
 * their owner must keep them alive while a detector uses them. No triggers means no result, and no
 * winlines counts as an empty list.
 */
#include "game/slot/TriggerDetector.h"

#include <algorithm>
#include <bit>

#include "game/slot/StableSort.h"

#include "game/slot/TriggerRules.h"
#include "game/slot/UniqueTileExtractor.h"

namespace {
// Used when no winlines are set, so rules still get a reference and per-line rules simply loop
// over nothing.
const Winlines kNoWinlines;
}

// When several tiles share an id, the earliest in the list wins; the mask overload relies on the
// same order.
const SlotTile* findTileById(const std::vector<const SlotTile*>& uniqueTiles, int tileId) {
    auto found = std::find_if(uniqueTiles.begin(), uniqueTiles.end(),
                              [tileId](const SlotTile* tile) { return tile->id == tileId; });
    return found == uniqueTiles.end() ? nullptr : *found;
}

void TriggerDetector::detectTriggers(const SlotGrid& grid) {
    UniqueTileExtractor::extractUniqueTiles(grid, m_uniqueTiles);
    detectTriggers(grid, m_uniqueTiles);
}

void TriggerDetector::detectTriggers(const SlotGrid& grid,
                                     const std::vector<const SlotTile*>& uniqueTiles) {
    detect(grid, [&](std::size_t index) {
        // detect returns on null triggers before calling this, so the dereference has a list
        // behind it.
        return findTileById(uniqueTiles, (*m_triggers)[index].tileId);
    });
}

void TriggerDetector::detectTriggers(const SlotGrid& grid, std::uint64_t uniqueMask,
                                     const SlotTile* modeTiles, const CompiledMode& compiled) {
    // The table is read by trigger index, so both lists must have the same length. Null triggers
    // pass through, because detect handles them.
    if (m_triggers != nullptr && compiled.triggerTiles.size() != m_triggers->size()) {
        // A table made without these triggers: find the tiles the general way.
        detectTriggers(grid);
        return;
    }
    // The first carrier in index order, as findTileById finds it among the unique tiles.
    detect(grid, [&](std::size_t index) -> const SlotTile* {
        // With carriers 0b10100 and unique tiles 0b00110, present is 0b00100 and the lowest set
        // bit picks modeTiles + 2.
        const std::uint64_t present = compiled.triggerTiles[index] & uniqueMask;
        return present == 0 ? nullptr : modeTiles + std::countr_zero(present);
    });
}

template <typename TileOf>
void TriggerDetector::detect(const SlotGrid& grid, TileOf tileOf) {
    // Cleared before the null check, so transitions from an earlier grid do not survive when
    // triggers are unset.
    m_triggerTransitions.clear();
    if (m_triggers == nullptr) {
        return;
    }
    const Winlines& winlines = m_winlines ? *m_winlines : kNoWinlines;
    m_keptData.clear();
    for (std::size_t index = 0; index < m_triggers->size(); ++index) {
        const Trigger& trigger = (*m_triggers)[index];
        const SlotTile* tile = tileOf(index);
        if (tile == nullptr || !trigger.rule) {
            continue;
        }
        TriggerData data = trigger.rule->getTriggerData(tile, grid, winlines);
        if (!data.triggered) {
            continue;
        }
        m_triggerTransitions.push_back({trigger.tileId, trigger.priority, trigger.changeGameModeTo,
                                        data.actionProperties, trigger.transitionType,
                                        trigger.rewardOptions});
        m_keptData.push_back(std::move(data));
    }
    if (!m_triggerTransitions.empty()) {
        // Runs before the sort, so the storage gets the data in trigger order. Afterwards, equal
        // indices in the two lists need not mean the same trigger.
        m_outcomeStorage.addTriggers(m_keptData);
        stableInsertionSort(m_triggerTransitions.begin(), m_triggerTransitions.end(),
                            [](const TriggerTransition& a, const TriggerTransition& b) {
                                // Priorities 1, 3, 2 become 3, 2, 1, leaving 1 at the back.
                                return a.priority > b.priority;
                            });
    }
}

// Compares ids only and never asks a rule, so true does not mean that a trigger would fire.
bool TriggerDetector::gridHasTriggerTileOnReel(const SlotGrid& grid, int reel) const {
    if (m_triggers == nullptr || reel < 0 || reel >= grid.getReelsCount()) {
        return false;
    }
    for (int row = 0; row < grid.getRowsCountForReel(reel); ++row) {
        const SlotTile* tile = grid.getSlotTile(reel, row);
        if (tile == nullptr) {
            continue;
        }
        for (const Trigger& trigger : *m_triggers) {
            if (trigger.tileId == tile->id) {
                return true;
            }
        }
    }
    return false;
}

void TensionDetector::detectTension(const SlotGrid& grid) {
    if (!m_tensionSequenceEnabled) {
        return;
    }
    m_reelPosition = -1;
    if (m_triggers == nullptr) {
        return;
    }
    const Winlines& winlines = m_winlines ? *m_winlines : kNoWinlines;
    UniqueTileExtractor::extractUniqueTiles(grid, m_uniqueTiles);
    for (const Trigger& trigger : *m_triggers) {
        const SlotTile* tile = findTileById(m_uniqueTiles, trigger.tileId);
        if (tile == nullptr || !trigger.rule) {
            continue;
        }
        const int position = trigger.rule->getTensionPosition(tile, grid, winlines);
        // A position on the last reel has no reel after it to build tension on: with 5 reels,
        // position 4 is skipped.
        if (position == -1 || position + 1 == grid.getReelsCount()) {
            continue;
        }
        // Keeps the earliest reel over all triggers: positions 2 and 1 give 3, then 2. The unset
        // -1 needs its own case, since min would hold on to it.
        m_reelPosition =
            m_reelPosition == -1 ? position + 1 : std::min(m_reelPosition, position + 1);
    }
}
