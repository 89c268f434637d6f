/*
 * Offers the current trigger's reward options as five chests and holds the chain until one is
 * chosen. The choice is written to the game modes, then the callback runs, then the next link
 * starts. When nothing can be shown, the last two steps still happen and the free spins left are
 * not touched.
 */
#include "game/flow/HiddenSelectionPopupLink.h"

#include <cstdio>
#include <vector>

#include "game/app/ViewManager.h"
#include "game/popup/HiddenSelection.h"
#include "game/slot/GameModeManager.h"

void HiddenSelectionPopupLink::process() {
    const std::vector<int>& options =
        m_gameModes.getCurrentTriggerTransition().rewardOptions.values;
    engine::Node* popupLayer = ViewManager::getPopupLayer();
    if (options.empty() || popupLayer == nullptr) {
        std::fprintf(stderr, "[chain] no hidden selection to show; the free spins stay\n");
        if (m_onChosen) {
            m_onChosen();
        }
        processSuccessor();
        return;
    }
    // Five chests; a shorter list repeats its last value.
    int values[5];
    // Options 8 and 12 fill the chests as 8, 12, 12, 12, 12. The list is not empty here, so size()
    // - 1 cannot wrap.
    for (std::size_t i = 0; i < 5; ++i) {
        values[i] = options[i < options.size() ? i : options.size() - 1];
    }
    auto link = self();
    GameModeManager& gameModes = m_gameModes;
    std::function<void()> onChosen = m_onChosen;
    HiddenSelection* shown = HiddenSelection::displayHiddenSelection(
        popupLayer, values[0], values[1], values[2], values[3], values[4],
        [link, &gameModes, onChosen](int freeSpins) {
            gameModes.setFreeSpinsLeft(freeSpins);
            if (onChosen) {
                onChosen();
            }
            link->processSuccessor();
        });
    if (shown == nullptr) {
        std::fprintf(stderr,
                     "[chain] the hidden selection could not be shown; the free spins stay\n");
        if (m_onChosen) {
            m_onChosen();
        }
        processSuccessor();
    }
}
