/*
 * Asks for the placement on the current popup layer and hands the chain on at the first answer,
 * unless that layer has stopped running by then.
 */
#include "game/flow/PlacementSequenceLink.h"

#include "engine/scene/Node.h"
#include "game/app/ViewManager.h"
#include "game/modules/placement/PlacementHandler.h"

void PlacementSequenceLink::process() {
    m_popupLayer = ViewManager::getPopupLayer();
    auto link = std::static_pointer_cast<PlacementSequenceLink>(self());
    PlacementHandler::showPlacementAt(m_placementName, m_popupLayer.get(), [link] {
        if (link->m_handedOver) {
            return;
        }
        // A null layer does not hold the chain back.
        if (link->m_popupLayer && !link->m_popupLayer->isRunning()) {
            return;
        }
        link->m_handedOver = true;
        link->processSuccessor();
    });
}
