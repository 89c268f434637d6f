#pragma once

#include "game/modules/placement/IPlacementTaskHandler.h"

// The "Rate" kind: the rate prompt on the placement's parent; the placement goes on when the
// prompt closes (at once when no prompt is due). The coins a rewarded review reports are not
// the placement's to give.
class PlacementRateHandler final : public IPlacementTaskHandler {
public:
    void handlePlacementTask(const std::string& name, const std::string& kind,
                             std::function<void()> done, engine::Node* parent) override;
};
