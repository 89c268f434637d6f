#pragma once

#include <optional>
#include <set>
#include <string>

#include "host/HostContext.h"
#include "host/IHostService.h"

namespace host {

// The ad networks' host side. The desktop shows no ads: which networks have one ready and how
// a shown ad ends are build settings, so every path of the game's ads can be played here.
//
// - "DESKTOP_ADS_READY": the readiness flags that are ready, separated by commas (the flags
//   of "setAdsCacheStatus": "AppLovinInterstitial", "ChartboostInterstitial",
//   "NativeXInterstitial", "AppLovinVideo", "ChartboostVideo", "VungleVideo",
//   "NativeXOfferWall", "FlurryOfferWall"). Unset: all ready; empty: none.
// - "DESKTOP_ADS_RESULT": "closed" (when unset): the ad plays, sounds stop and start again
//   around it and the closed callback follows; "failed": the ad cannot play, and only the
//   closed callback comes (so the game never waits for good). A show for a network that is
//   not ready fails the same way.
// - "DESKTOP_ADS_OFFERWALL_REWARD": coins an offer wall that was "closed" grants before it
//   closes (a whole number; unset or 0: none).
class AdsService : public IHostService {
public:
    static constexpr const char* RECEIVER_NAME = "ndk-receiver-ads-module";
    static constexpr const char* MODULE_CLASS_PATH = "com/tovalune/moduleads/ModuleAds";
    static constexpr const char* READY_SETTING = "DESKTOP_ADS_READY";
    static constexpr const char* RESULT_SETTING = "DESKTOP_ADS_RESULT";
    static constexpr const char* OFFERWALL_REWARD_SETTING = "DESKTOP_ADS_OFFERWALL_REWARD";

    explicit AdsService(const HostContext& context) : m_context(context) {}

    std::string getReceiverName() const override { return RECEIVER_NAME; }
    std::string getModuleClassPath() const override { return MODULE_CLASS_PATH; }
    bool handleMessage(const std::string& methodName, const engine::ValueMap& parameters) override;

    // The flags reported ready, from the setting.
    std::set<std::string> getReadyFlags() const;
    int getAdsShown() const { return m_adsShown; }

private:
    enum class Kind { interstitial, video, offerWall };

    void reportCacheStatus() const;
    void show(Kind kind, const std::string& methodName, const engine::ValueMap& parameters);
    std::optional<std::string> setting(const char* key) const;
    // Logs `line` the first time only: the game asks every few seconds.
    void logOnce(const std::string& line) const;

    const HostContext& m_context;
    int m_adsShown = 0;
    mutable std::set<std::string> m_logged;
};

}  // namespace host
