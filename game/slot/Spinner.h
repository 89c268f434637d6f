#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/IOutcomeStorage.h"
#include "game/slot/SimulationGrid.h"
#include "game/slot/SlotGrid.h"
#include "game/slot/StickyTileProcessor.h"
#include "game/slot/TileGenerator.h"
#include "game/slot/TriggerDetector.h"
#include "game/slot/WinDetector.h"

// The slot engine's single entry point: runs one spin in a fixed order and keeps its
// detectors configured for the current game mode (it follows the mode-change event).
class Spinner {
public:
    Spinner(GameModeManager& gameModeManager, IOutcomeStorage& outcomeStorage);
    ~Spinner();
    Spinner(const Spinner&) = delete;
    Spinner& operator=(const Spinner&) = delete;

    void spin();
    void setTeaserStripMultiplier(double multiplier);
    // The next mode change takes these sticky tiles (read back from the player's store)
    // instead of placing the mode's start tiles; a round continued later draws nothing more
    // than the uninterrupted round would have.
    void restoreStickyTilesOnNextModeChange(std::vector<StickySlotTile> tiles) {
        m_stickyTilesToRestore = std::move(tiles);
    }
    std::string logOutput() const;

    SimulationGrid& getSimulationGrid() { return m_simulationGrid; }
    const SimulationGrid& getSimulationGrid() const { return m_simulationGrid; }
    const SlotGrid& getSlotGrid() const { return m_slotGrid; }
    TileGenerator& getTileGenerator() { return m_tileGenerator; }
    const WinDetector& getWinDetector() const { return m_winDetector; }
    const TriggerDetector& getTriggerDetector() const { return m_triggerDetector; }
    const StickyTileProcessor& getStickyTileProcessor() const { return m_stickyTileProcessor; }
    TensionDetector& getTensionDetector() { return m_tensionDetector; }
    const TensionDetector& getTensionDetector() const { return m_tensionDetector; }
    const RubyDetector& getRubyDetector() const { return m_rubyDetector; }

private:
    void onGameModeChanged(GameMode mode);

    GameModeManager& m_gameModeManager;
    IOutcomeStorage& m_outcomeStorage;
    WinDetector m_winDetector;
    TriggerDetector m_triggerDetector;
    TensionDetector m_tensionDetector;
    TileGenerator m_tileGenerator;
    RubyDetector m_rubyDetector;
    StickyTileProcessor m_stickyTileProcessor;
    SlotGrid m_slotGrid;
    SimulationGrid m_simulationGrid;
    engine::ListenerId m_modeListener = 0;
    std::optional<std::vector<StickySlotTile>> m_stickyTilesToRestore;
};
