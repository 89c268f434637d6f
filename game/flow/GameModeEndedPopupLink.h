#pragma once

#include "game/flow/TemplatePopupLink.h"
#include "game/slot/SlotTypes.h"

class GameOutcomeStorage;

// Shows what the game mode that just ended paid in total; a "Direct" transition shows nothing
// and hands over at once.
class GameModeEndedPopupLink : public TemplatePopupLink {
public:
    GameModeEndedPopupLink(const GameOutcomeStorage& outcomeStorage, GameMode mode,
                           TransitionType transitionType)
        : m_outcomeStorage(outcomeStorage), m_mode(mode), m_transitionType(transitionType) {}
    void process() override;

private:
    const GameOutcomeStorage& m_outcomeStorage;
    GameMode m_mode;
    TransitionType m_transitionType;
};
