#pragma once

#include "game/modules/placement/IPlacementTaskHandler.h"

// The "Ad" and "VideoAd" kinds: an interstitial within the placement-ads limits, or a rewarded
// video within the rewarded-video limits, through the ads module; the placement goes on when
// the ad closes, at once when nothing could be shown. A shown ad counts once against the
// placement-ads limits, except at "onExit", which the player leaves the game through.
class PlacementAdsHandler final : public IPlacementTaskHandler {
public:
    void handlePlacementTask(const std::string& name, const std::string& kind,
                             std::function<void()> done, engine::Node* parent) override;
};
