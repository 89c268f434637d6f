#pragma once

#include <cstdint>
#include <vector>

#include "game/slot/IOutcomeStorage.h"
#include "game/slot/LevelData.h"
#include "game/slot/SlotGrid.h"
#include "game/slot/TriggerData.h"

// Checks the current mode's triggers against a grid; fired transitions are ordered by
// priority, highest number first, so the game mode manager serves the smallest from the back.
class TriggerDetector {
public:
    explicit TriggerDetector(IOutcomeStorage& outcomeStorage) : m_outcomeStorage(outcomeStorage) {}

    void setWinlines(const Winlines* winlines) { m_winlines = winlines; }
    void setTriggers(const std::vector<Trigger>* triggers) { m_triggers = triggers; }
    void detectTriggers(const SlotGrid& grid);
    // The same with the grid's unique tiles already known (the spinner's fast path).
    void detectTriggers(const SlotGrid& grid, const std::vector<const SlotTile*>& uniqueTiles);
    // The same for a grid of the mode's tiles whose distinct non-ruby tiles are `uniqueMask`
    // (indices into `modeTiles`); `compiled` is the mode's table, made with these triggers.
    void detectTriggers(const SlotGrid& grid, std::uint64_t uniqueMask, const SlotTile* modeTiles,
                        const CompiledMode& compiled);
    const std::vector<TriggerTransition>& getTriggerTransitions() const {
        return m_triggerTransitions;
    }
    bool gridHasTriggerTileOnReel(const SlotGrid& grid, int reel) const;

private:
    // Every trigger whose tile `tileOf(index of the trigger)` finds on the grid (or null).
    template <typename TileOf>
    void detect(const SlotGrid& grid, TileOf tileOf);

    const Winlines* m_winlines = nullptr;
    const std::vector<Trigger>* m_triggers = nullptr;
    IOutcomeStorage& m_outcomeStorage;
    std::vector<TriggerTransition> m_triggerTransitions;
    std::vector<TriggerData> m_keptData;
    std::vector<const SlotTile*> m_uniqueTiles;
};

class TensionDetector {
public:
    void setWinlines(const Winlines* winlines) { m_winlines = winlines; }
    void setTriggers(const std::vector<Trigger>* triggers) { m_triggers = triggers; }
    void setTensionSequenceEnabled(bool enabled) { m_tensionSequenceEnabled = enabled; }
    bool isTensionSequenceEnabled() const { return m_tensionSequenceEnabled; }
    void detectTension(const SlotGrid& grid);
    int getReelPosition() const { return m_reelPosition; }

private:
    const Winlines* m_winlines = nullptr;
    const std::vector<Trigger>* m_triggers = nullptr;
    int m_reelPosition = -1;
    bool m_tensionSequenceEnabled = false;
    std::vector<const SlotTile*> m_uniqueTiles;
};

// The tile among `uniqueTiles` with the given id, or null when it is not on the grid.
const SlotTile* findTileById(const std::vector<const SlotTile*>& uniqueTiles, int tileId);
