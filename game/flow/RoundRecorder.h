#pragma once

#include <optional>
#include <string>

#include "game/slot/RoundState.h"
#include "game/slot/TriggerData.h"

class GameModeManager;
class GameOutcomeStorage;
class PlayerProgressManager;
class Spinner;
struct LevelData;

// Keeps the player's store told what round the level is in, so a round survives the game
// quitting or being killed: the state goes into the player's next write (a spin's charge and
// win, a bonus game's payout) and is read back when the level is opened again.
//
// Made for one visit of a level (the level current at construction); it borrows the managers,
// which live for the whole run, so links may keep it past the scene that made it.
class RoundRecorder {
public:
    RoundRecorder(PlayerProgressManager& playerProgress, GameModeManager& gameModes,
                  Spinner& spinner, GameOutcomeStorage& outcomeStorage);

    // At a spin's start, once the slot engine has its result: the round as this spin leaves it
    // (the mode update its end will make), so it is written with the spin's charge and win.
    void recordSpinResult();
    // After a mode update (a spin's end, a bonus game's end): what it started.
    void recordModeUpdate(const UpdatedTransitions& transitions);
    // The chest selection chose the free spins.
    void recordHiddenSelectionChosen();
    // The bonus game's payout is being booked: call inside the payout's write.
    void recordBonusPaid();

    // Puts back the level's stored round (modes, free spins, sticky tiles, the round's win so
    // far) and returns it; nullopt for the base game. A stored round that does not fit the
    // level is refused with a message naming the key and the value, and forgotten.
    std::optional<RoundState> restore();
    // What restore() refused, empty when nothing was.
    const std::string& getRefusal() const { return m_refusal; }

private:
    RoundState current(const UpdatedTransitions& transitions) const;
    void store(RoundState state);

    PlayerProgressManager& m_playerProgress;
    GameModeManager& m_gameModes;
    Spinner& m_spinner;
    GameOutcomeStorage& m_outcomeStorage;
    const LevelData* m_levelData;
    int m_level;
    RoundState m_last;
    std::string m_refusal;
};
