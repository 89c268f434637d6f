#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "game/slot/LevelData.h"
#include "game/slot/TriggerData.h"

// Decides which game mode is current: starts at most one new mode per update, keeps the
// other fired transitions pending, counts free spins down and ends free-spin and bonus modes.
class GameModeManager {
public:
    explicit GameModeManager(engine::EventDispatcher& eventDispatcher);

    void setLevelData(const LevelData* levelData);
    void reset();
    void configGameModeData(GameMode mode);
    UpdatedTransitions updateGameMode(const std::vector<TriggerTransition>& newTransitions);

    // What the modes are between two updates: the free spins left, the transitions waiting
    // and the stack above the base entry (its last element started the current mode).
    struct RoundModes {
        int freeSpinsLeft = 0;
        std::deque<TriggerTransition> pending;
        std::deque<TriggerTransition> stack;  // without the base entry
        GameMode currentMode() const {
            return stack.empty() ? GameMode::Default : stack.back().targetMode;
        }
    };
    RoundModes getRoundModes() const;
    // What updateGameMode(newTransitions) would leave, and what it would start and end,
    // without changing anything or raising events.
    RoundModes peekUpdate(const std::vector<TriggerTransition>& newTransitions,
                          UpdatedTransitions* transitions = nullptr) const;
    // Puts back modes read from the player's store (their transitions point into the current
    // level's definition) and announces the mode and the free spins left.
    void restoreRoundModes(const RoundModes& modes);

    GameMode getCurrentGameMode() const { return m_transitionStack.back().targetMode; }
    TriggerTransition getCurrentTriggerTransition() const { return m_transitionStack.back(); }
    std::string getBonusGameName() const;
    int getFreeSpinsLeft() const { return m_freeSpinsLeft; }
    void setFreeSpinsLeft(int freeSpins);
    bool isFreeSpinModePending() const;
    bool isThereAnyPendingTransitions() const { return !m_pendingTransitions.empty(); }
    // Ends whatever round is running, drops the pending transitions and returns to the base
    // game, announcing the mode change: how a driver stops a round that would never end.
    void endRound();

    const std::vector<SlotTile>* getCurrentTiles() const { return m_currentTiles; }
    // The current tiles' compiled table: the level's own, or one made here for a level built
    // by hand without one. Null when there are no current tiles.
    const CompiledMode* getCurrentCompiledMode() const { return m_currentCompiledMode; }
    const std::vector<Trigger>* getCurrentTriggers() const { return m_currentTriggers; }
    const Winlines* getCurrentWinlines() const { return m_currentWinlines; }
    const RowCounts* getCurrentRowCountPerReel() const { return m_currentRowCountPerReel; }
    const LevelData* getLevelData() const { return m_levelData; }
    engine::EventDispatcher& getEventDispatcher() const { return m_eventDispatcher; }

    static TriggerTransition baseTransition();

private:
    static UpdatedTransitions applyUpdate(int& freeSpinsLeft,
                                          std::deque<TriggerTransition>& pending,
                                          std::deque<TriggerTransition>& stack,
                                          const std::vector<TriggerTransition>& newTransitions);

    engine::EventDispatcher& m_eventDispatcher;
    int m_freeSpinsLeft = 0;
    const LevelData* m_levelData = nullptr;
    const std::vector<SlotTile>* m_currentTiles = nullptr;
    const CompiledMode* m_currentCompiledMode = nullptr;
    std::map<GameMode, CompiledMode> m_compiledHere;  // for a level without compiled modes
    const std::vector<Trigger>* m_currentTriggers = nullptr;
    const Winlines* m_currentWinlines = nullptr;
    const RowCounts* m_currentRowCountPerReel = nullptr;
    std::deque<TriggerTransition> m_pendingTransitions;
    std::deque<TriggerTransition> m_transitionStack;
};
