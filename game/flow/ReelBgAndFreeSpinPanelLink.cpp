/*
 * Collects whichever mode-change animations the grid and the HUD supply, runs them side by side on
 * the grid and then hands the chain on.
 */
#include "game/flow/ReelBgAndFreeSpinPanelLink.h"

#include <vector>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "game/hud/HudLayer.h"
#include "game/reels/GridLayer.h"

void ReelBgAndFreeSpinPanelLink::process() {
    std::vector<engine::RefPtr<engine::FiniteTimeAction>> both;
    if (auto background = m_grid.getSpinlineBgUpdateAction(m_mode)) {
        both.push_back(background);
    }
    if (auto panel = m_hud.getFreeSpinPanelAnimation(m_mode)) {
        both.push_back(panel);
    }
    auto link = self();
    auto handOver = engine::CallFunc::create([link] { link->processSuccessor(); });
    // With nothing to animate, the hand-over still goes through an action on the grid instead of a
    // direct call.
    if (both.empty()) {
        m_grid.runAction(handOver);
        return;
    }
    m_grid.runAction(engine::Sequence::create(std::vector<engine::RefPtr<engine::FiniteTimeAction>>{
        engine::Spawn::create(std::move(both)), handOver}));
}
