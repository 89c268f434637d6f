#pragma once

#include "game/flow/ILink.h"
#include "game/slot/SlotTypes.h"

class GridLayer;
class HudLayer;

// Switches the reels' background and the HUD's free-spin panel to a game mode, both at
// once, and ends when both animations have finished.
class ReelBgAndFreeSpinPanelLink : public ILink {
public:
    ReelBgAndFreeSpinPanelLink(HudLayer& hud, GridLayer& grid, GameMode mode)
        : m_hud(hud), m_grid(grid), m_mode(mode) {}
    void process() override;

private:
    HudLayer& m_hud;
    GridLayer& m_grid;
    GameMode m_mode;
};
