#pragma once

#include <functional>

#include "game/flow/ILink.h"

class GameModeManager;

// Lets the player open one of five chests to learn the number of free spins; the chosen
// number replaces the free spins left. A trigger without options keeps the free spins it has.
class HiddenSelectionPopupLink : public ILink {
public:
    explicit HiddenSelectionPopupLink(GameModeManager& gameModes) : m_gameModes(gameModes) {}
    void process() override;
    // Told once the chosen number is set, before the chain goes on.
    void setOnChosen(std::function<void()> onChosen) { m_onChosen = std::move(onChosen); }

private:
    GameModeManager& m_gameModes;
    std::function<void()> m_onChosen;
};
