/*
 * Runs a spin as one fixed pipeline over a shared visible grid: drawn tiles fill it, existing
 * sticky tiles overwrite cells, and the detectors then read the result. The win evaluation
 * precedes the sticky, ruby and trigger steps because they use its wins, its absence flags or its
 * unique tiles. A mode change event reconfigures the grids, detectors and generator from the mode
 * manager's data, so a spin works on the mode last announced.
 */
#include "game/slot/Spinner.h"

#include <cstdio>

#include "game/events/CustomEvents.h"

Spinner::Spinner(GameModeManager& gameModeManager, IOutcomeStorage& outcomeStorage)
    : m_gameModeManager(gameModeManager),
      m_outcomeStorage(outcomeStorage),
      m_winDetector(outcomeStorage),
      m_triggerDetector(outcomeStorage),
      m_rubyDetector(outcomeStorage),
      m_simulationGrid(m_tileGenerator) {
    // The callback captures this, so the destructor has to remove the listener before the object
    // goes away.
    m_modeListener = m_gameModeManager.getEventDispatcher().addCustomEventListener(
        events::GAME_MODE_CHANGED_EVENT,
        [this](engine::EventCustom& event) {
            onGameModeChanged(*static_cast<const GameMode*>(event.getUserData()));
        },
        1);
}

Spinner::~Spinner() {
    m_gameModeManager.getEventDispatcher().removeEventListener(m_modeListener);
}

void Spinner::spin() {
    m_simulationGrid.generateAndExtract(m_slotGrid);  // generateGrid, then extractSlotGrid
    // Stickies go in before any detection, so tension and wins are judged on the cells as they
    // finally stand.
    m_stickyTileProcessor.applyExistingStickies(m_slotGrid);
    m_tensionDetector.detectTension(m_slotGrid);
    m_winDetector.detectWins(m_slotGrid, m_simulationGrid.getMultiplierDataArray());
    // Only a sticky tile on the grid can become a new sticky tile.
    if (!m_winDetector.stickyTilesKnownAbsent()) {
        // New stickies are only recorded here; they are written to a grid from the next spin on.
        m_stickyTileProcessor.detectNewStickyTiles(m_slotGrid, m_winDetector.getWinDataArray());
    }
    // The win evaluation has just looked at every cell; without a ruby there is nothing to find.
    if (!m_winDetector.rubiesKnownAbsent()) {
        m_rubyDetector.detectRubies(m_slotGrid);
    }
    // Nothing changes the grid after the win evaluation, so its unique tiles still hold.
    if (m_winDetector.uniqueTilesAsModeMask()) {
        m_triggerDetector.detectTriggers(m_slotGrid, m_winDetector.uniqueModeTileMask(),
                                         m_winDetector.getModeTiles(),
                                         *m_winDetector.getCompiledMode());
    } else {
        m_triggerDetector.detectTriggers(m_slotGrid, m_winDetector.getUniqueTiles());
    }
}

void Spinner::setTeaserStripMultiplier(double multiplier) {
    m_tileGenerator.setTeaserStripMultiplier(multiplier);
    // The teaser weights are computed while the tiles are set, so a new multiplier has no effect
    // until they are set again.
    m_tileGenerator.setCurrentTiles(m_gameModeManager.getCurrentTiles(),
                                    m_gameModeManager.getCurrentCompiledMode());
}

void Spinner::onGameModeChanged(GameMode mode) {
    const RowCounts* rows = m_gameModeManager.getCurrentRowCountPerReel();
    const Winlines* winlines = m_gameModeManager.getCurrentWinlines();
    const std::vector<Trigger>* triggers = m_gameModeManager.getCurrentTriggers();
    const std::vector<SlotTile>* tiles = m_gameModeManager.getCurrentTiles();
    const CompiledMode* compiled = m_gameModeManager.getCurrentCompiledMode();
    // Both grids take the same row counts, because extraction copies strip cells into the visible
    // grid's rows.
    m_slotGrid.configure(rows);
    m_simulationGrid.configure(rows);
    m_winDetector.setWinlines(winlines);
    m_winDetector.setModeTiles(tiles, compiled);
    m_triggerDetector.setWinlines(winlines);
    m_triggerDetector.setTriggers(triggers);
    m_tensionDetector.setWinlines(winlines);
    m_tensionDetector.setTriggers(triggers);
    m_tileGenerator.setCurrentTiles(tiles, compiled);
    if (m_stickyTilesToRestore) {
        m_stickyTileProcessor.restore(rows, *m_stickyTilesToRestore);
        // Emptying the optional limits the restore to one mode change; the next one places start
        // tiles again.
        m_stickyTilesToRestore.reset();
    } else {
        m_stickyTileProcessor.reset(rows, tiles);
    }
    m_outcomeStorage.setCurrentGameMode(mode);
}

std::string Spinner::logOutput() const {
    std::string out;
    for (int row = 0; row < m_slotGrid.getMaxRows(); ++row) {
        out += "row " + std::to_string(row + 1) + " ";
        for (int reel = 0; reel < m_slotGrid.getReelsCount(); ++reel) {
            if (row >= m_slotGrid.getRowsCountForReel(reel)) {
                continue;
            }
            const SlotTile* tile = m_slotGrid.getSlotTile(reel, row);
            // A null cell yields 20 spaces, so the names of later reels keep their column.
            std::string name = tile ? tile->name : std::string();
            name.resize(20, ' ');  // padded or cut to exactly 20 characters
            out += name;
        }
        out += '\n';
    }
    return out;
}
