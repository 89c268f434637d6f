/*
 * Creates every winline's display up front and hidden, so showing a win only switches visibility.
 * A winline's position in the list is also its display's index, which is how win results address
 * it.
 */
#include "game/reels/WinlineLayer.h"

engine::RefPtr<WinlineLayer> WinlineLayer::create(
    GameModeManager& gameModeManager, std::shared_ptr<SlotGridStructure> gridStructure) {
    return engine::createInitialized<WinlineLayer>(gameModeManager, std::move(gridStructure));
}

bool WinlineLayer::init(GameModeManager& gameModeManager,
                        std::shared_ptr<SlotGridStructure> gridStructure) {
    if (!engine::Layer::init() || !gridStructure) {
        return false;
    }
    m_gameModeManager = &gameModeManager;
    // The list is copied, so a later change of game mode does not alter these lines. Without
    // winlines the layer still initialises, with no displays.
    if (const Winlines* winlines = gameModeManager.getCurrentWinlines()) {
        m_winlines = *winlines;
    }
    const float leftX = gridStructure->getGridLeftEdgeX();
    const float rightX = gridStructure->getGridRightEdgeX();
    const SlotGridStructure::PositionMatrix positions =
        gridStructure->getInvertedGridPositionMatrix();
    for (const Winline& winline : m_winlines) {
        engine::RefPtr<WinlineDisplay> display =
            WinlineDisplay::create(winline, leftX, rightX, positions);
        display->setVisible(false);
        addChild(display);
        m_displays.push_back(display);
    }
    return true;
}

void WinlineLayer::displayWinline(int index) const {
    if (index < 0 || index >= static_cast<int>(m_displays.size())) {
        return;
    }
    m_displays[static_cast<std::size_t>(index)]->setVisible(true);
}

// Adds to whatever is already visible; call hideAllWinlines first to show this win alone. Repeated
// ids do no harm.
void WinlineLayer::displayAllWinlinesOfWin(const std::vector<int>& winlineIds) const {
    for (int id : winlineIds) {
        displayWinline(id);
    }
}

void WinlineLayer::hideAllWinlines() const {
    for (const engine::RefPtr<WinlineDisplay>& display : m_displays) {
        display->setVisible(false);
    }
}
