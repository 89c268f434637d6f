/*
 * Maps an ad kind and network name to the flag under which the host reports readiness. Both
 * functions read the one FLAGS table, so a new row reaches the lookup and the full list together.
 */
#include "game/modules/ads/AdsCacheStatus.h"

#include <array>

namespace ads {
namespace {

struct FlagRow {
    AdsHandler::eAdKind kind;
    const char* network;
    const char* flag;
};

using Kind = AdsHandler::eAdKind;

// The host reports the "fyber" offer wall under the flag "FlurryOfferWall".
constexpr std::array<FlagRow, 8> FLAGS{{
    {Kind::interstitial, "applovin", "AppLovinInterstitial"},
    {Kind::interstitial, "chartboost", "ChartboostInterstitial"},
    {Kind::interstitial, "nativex", "NativeXInterstitial"},
    {Kind::video, "applovin", "AppLovinVideo"},
    {Kind::video, "chartboost", "ChartboostVideo"},
    {Kind::video, "vungle", "VungleVideo"},
    {Kind::offerWall, "nativex", "NativeXOfferWall"},
    {Kind::offerWall, "fyber", "FlurryOfferWall"},
}};

}  // namespace

const char* cacheStatusFlag(AdsHandler::eAdKind kind, const std::string& network) {
    for (const auto& row : FLAGS) {
        // Kind and name must both match, since "applovin" has a row for two kinds. The comparison
        // is case-sensitive and expects lower-case names.
        if (row.kind == kind && network == row.network) {
            return row.flag;
        }
    }
    return nullptr;
}

const std::vector<std::string>& cacheStatusFlags() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string> flags = [] {
        std::vector<std::string> names;
        for (const auto& row : FLAGS) {
            names.emplace_back(row.flag);
        }
        return names;
    }();
    return flags;
}

}  // namespace ads
