#include "game/slot/TriggerDetector.h"

#include <algorithm>

#include "game/slot/StableSort.h"

#include "game/slot/TriggerRules.h"
#include "game/slot/UniqueTileExtractor.h"

namespace {
const Winlines kNoWinlines;
}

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
    m_triggerTransitions.clear();
    if (m_triggers == nullptr) {
        return;
    }
    const Winlines& winlines = m_winlines ? *m_winlines : kNoWinlines;
    m_keptData.clear();
    for (const Trigger& trigger : *m_triggers) {
        const SlotTile* tile = findTileById(uniqueTiles, trigger.tileId);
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
        m_outcomeStorage.addTriggers(m_keptData);
        stableInsertionSort(m_triggerTransitions.begin(), m_triggerTransitions.end(),
                            [](const TriggerTransition& a, const TriggerTransition& b) {
                                return a.priority > b.priority;
                            });
    }
}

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
        if (position == -1 || position + 1 == grid.getReelsCount()) {
            continue;
        }
        m_reelPosition =
            m_reelPosition == -1 ? position + 1 : std::min(m_reelPosition, position + 1);
    }
}
