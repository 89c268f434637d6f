#pragma once

#include "game/flow/TemplatePopupLink.h"
#include "game/slot/SlotTypes.h"

class GameModeManager;
class SoundEngine;

// Announces the game mode that a trigger started: the free-spin popup with the number of free
// spins (blank when a hidden selection picks it next), or the bonus popup, with the trigger's
// sound. A "Direct" transition shows nothing and hands over at once. The transition is read
// when the link is built.
class GameModeStartingPopupLink : public TemplatePopupLink {
public:
    GameModeStartingPopupLink(const GameModeManager& gameModes, SoundEngine& soundEngine,
                              int triggerId);
    void process() override;

private:
    const GameModeManager& m_gameModes;
    SoundEngine& m_soundEngine;
    int m_triggerId;
    TransitionType m_transitionType;
};
