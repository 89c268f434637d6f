#include "game/modules/placement/PlacementAdsHandler.h"

#include <memory>
#include <utility>

#include "game/modules/ads/AdsHandler.h"
#include "game/modules/placement/PlacementConfig.h"

void PlacementAdsHandler::handlePlacementTask(const std::string& name, const std::string& kind,
                                              std::function<void()> done,
                                              engine::Node* /*parent*/) {
    // The ads module may keep the callback or drop it when nothing is shown; the completion
    // must reach the placement exactly once either way.
    auto completion = std::make_shared<std::function<void()>>(std::move(done));
    const auto complete = [completion] {
        if (auto work = std::exchange(*completion, nullptr)) {
            work();
        }
    };
    bool shown = false;
    if (kind == placement::KIND_AD && AdsHandler::isPlacementAdsValidForDayLimit()) {
        shown = AdsHandler::showInterstitialAd(complete);
    } else if (kind == placement::KIND_VIDEO_AD && AdsHandler::isRewardedVideoValidForDayLimit()) {
        shown = AdsHandler::showVideoAd(complete);
    }
    if (shown && name != placement::ON_EXIT) {
        AdsHandler::recordPlacementAdsForDayLimit();
    }
    if (!shown) {
        complete();
    }
}
