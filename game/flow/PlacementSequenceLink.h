#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "game/flow/ILink.h"

namespace engine {
class Node;
}

// An advertising placement at a moment of the round ("OnBigWin", "OnLevelUp"): the placement
// module decides what, if anything, is offered (an interstitial, a video, the rate prompt) on
// the popup layer, and the chain goes on once it is over or was refused (at once when nothing
// is offered). Should the scene go away while an offer is on screen, its late answer is
// dropped with the rest of that scene's chain. Main thread only.
class PlacementSequenceLink : public ILink {
public:
    explicit PlacementSequenceLink(std::string placementName)
        : m_placementName(std::move(placementName)) {}
    void process() override;
    const std::string& getPlacementName() const { return m_placementName; }

private:
    std::string m_placementName;
    engine::RefPtr<engine::Node> m_popupLayer;
    bool m_handedOver = false;
};
