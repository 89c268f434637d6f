#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/value/Value.h"
#include "game/modulecommon/iParseHandler.h"
#include "game/modules/ads/AdNetworkModels.h"
#include "game/modules/ads/AdsLimitModel.h"

namespace engine {
class Scheduler;
}

// Interstitials, rewarded videos and offer walls shown by the host's ad networks. Each kind
// keeps a priority-ordered list of networks (backend classes "Ads", "Videos", "OfferWalls",
// cached, else the packaged defaults), learns every few seconds from the host which networks
// have an ad ready, shows the first ready one and answers its caller when the host reports the
// ad closed. Shows are limited per session and per UTC day (class "AdLimit"); offer-wall coins
// the host reports wait in the store until the game awards them.
//
// The handler binds to the director in charge when first made (its scheduler and event
// dispatcher) and to the host bridge in charge; it must be destroyed before either goes.
class AdsHandler final : public iParseHandler {
public:
    using AdCallback = std::function<void()>;

    enum class eAdKind { interstitial, video, offerWall };

    static constexpr const char* HOST_MODULE = "com/tovalune/moduleads/ModuleAds";
    static constexpr const char* RECEIVER = "ndk-receiver-ads-module";
    static constexpr const char* CALLBACK_GROUP = "AdsSelector";

    static constexpr const char* ADS_CLASS = "Ads";
    static constexpr const char* VIDEOS_CLASS = "Videos";
    static constexpr const char* OFFER_WALLS_CLASS = "OfferWalls";
    static constexpr const char* AD_LIMIT_CLASS = "AdLimit";
    // Cache and packaged default of a class: this prefix, the class name, ".plist".
    static constexpr const char* CONFIGURATION_FILE_PREFIX = "ModuleAdsConfiguration-";

    static constexpr const char* OFFER_WALL_LIMIT = "Offer Wall";
    static constexpr const char* REWARDED_VIDEO_LIMIT = "Rewarded Video";
    static constexpr const char* PLACEMENT_ADS_LIMIT = "Placement Ads";

    // Day counters: the prefix followed by getCurrentDateString().
    static constexpr const char* OFFERWALL_LOGGED_DATE_KEY = "OFFERWALL_LOGGED_DATE_";
    static constexpr const char* REWARDED_VIDEO_LOGGED_DATE_KEY = "REWARDED_VIDEO_LOGGED_DATE_";
    static constexpr const char* PLACEMENT_ADS_LOGGED_DATE_KEY = "PLACEMENT_ADS_LOGGED_DATE_";
    static constexpr const char* OFFERWALL_REWARD_KEY = "OFFERWALL_REWARD_USERDEFAULT_KEY";

    static constexpr float CACHE_STATUS_INTERVAL_SECONDS = 5.0f;
    static constexpr float CLOSED_CALLBACK_DELAY_SECONDS = 0.1f;
    // Sounds an ad pauses stay paused when the application comes back (level 0).
    static constexpr int AD_SOUND_PAUSE_LEVEL = 1;

    static AdsHandler* getInstance();
    static void destroyInstance();

    // At start: search paths, the four classes (cache or default) and their backend requests,
    // the host module, and the readiness refresh. `events` hears "ADS_LIMIT_SESSION_ENDED" and
    // gets "MANAGED_BACKGROUND_TASK_STARTED" (the director's dispatcher when null).
    static void initializeAds(engine::EventDispatcher* events = nullptr);

    // True when an ad was shown; `cb` then runs once, after the host reports the ad closed.
    // False (and `cb` is never called) when no network of the kind has an ad ready, when an ad
    // of the same kind is still showing, or when there is no host to show it.
    static bool showInterstitialAd(AdCallback cb);
    static bool showVideoAd(AdCallback cb);
    static bool showOfferWall(AdCallback cb);

    // True when some network of that kind has an ad ready.
    static bool isInterstitialFill();
    static bool isVideoAdFill();
    static bool isOfferWallFill();

    // Within the session and day limits of the type (placement ads also after its days of
    // waiting since install). A type that is not configured is never valid.
    static bool isOfferWallValidForDayLimit();
    static bool isRewardedVideoValidForDayLimit();
    static bool isPlacementAdsValidForDayLimit();
    // One more shown this session and today.
    static void recordOfferWallForDayLimit();
    static void recordRewardedVideoForDayLimit();
    static void recordPlacementAdsForDayLimit();

    // Offer-wall coins reported by the host and not yet awarded.
    static int getPendingOffersReward();
    static void clearPendingOffersReward();

    // Today in UTC as "%d_%d_%d": day of month, month (0 to 11), years since 1900.
    static std::string getCurrentDateString();

    // --- the parts below are public so tools and tests can drive them directly ------------

    // Networks with a priority first, in increasing priority; those without (0) last. Equal
    // priorities keep their order.
    static void sortNetworks(std::vector<AdNetworkModels>& networks);

    const std::vector<AdNetworkModels>& getNetworks(eAdKind kind) const;
    const std::map<std::string, AdsLimitModel>& getLimits() const { return m_limits; }
    int getSessionCount(const std::string& limitType) const;
    bool isShowing(eAdKind kind) const;

    // A configuration answer ({"results": [rows]}) of a network class or of "AdLimit". False
    // (reported, state unchanged) when it has no "results" list or no usable row at all.
    bool applyNetworkConfiguration(eAdKind kind, const engine::ValueMap& configuration,
                                   const std::string& source);
    bool applyLimitConfiguration(const engine::ValueMap& configuration, const std::string& source);

    // Sends "updateAdsCacheStatus".
    void updateAdsCacheStatus();

    // The host's callbacks of group "AdsSelector".
    void setAdsCacheStatus(const engine::Value& parameters);
    void interstitialAdClosed();
    void videoAdClosed();
    void offerWallClosed();
    void offerWallRewardReceived(const engine::Value& parameters);
    void stopSoundsBeforeAd();
    void startSoundsAfterAd();

    // "ADS_LIMIT_SESSION_ENDED": the session counters start again.
    void sessionEnded();

    void parseDataRetrievedSuccess(const std::string& tag, const engine::Value& data) override;
    void parseDataRetrievedFailed(const std::string& error) override;

private:
    struct Kind {
        std::vector<AdNetworkModels> networks;
        AdCallback pending;
        bool showing = false;
    };

    AdsHandler();
    ~AdsHandler();

    void registerHostCallbacks();
    void listenForSessionEnd(engine::EventDispatcher* events);
    void loadClass(const std::string& className);
    bool applyClass(const std::string& className, const engine::ValueMap& configuration,
                    const std::string& source);

    bool show(eAdKind kind, AdCallback cb);
    void adClosed(eAdKind kind);
    Kind& kind(eAdKind kind);
    const Kind& kind(eAdKind kind) const;

    bool isValidForDayLimit(const std::string& limitType, const char* dayKeyPrefix) const;
    void recordForDayLimit(const std::string& limitType, const char* dayKeyPrefix);
    int storedCount(const std::string& key) const;
    // Logs `line` the first time it comes up; a host repeating a bad answer every few seconds
    // is reported once.
    void reportOnce(const std::string& line) const;

    static AdsHandler* s_instance;

    Kind m_interstitials;
    Kind m_videos;
    Kind m_offerWalls;
    std::map<std::string, AdsLimitModel> m_limits;
    int m_offerWallSessionCount = 0;
    int m_rewardedVideoSessionCount = 0;
    int m_placementAdsSessionCount = 0;

    engine::EventDispatcher* m_events = nullptr;
    engine::ListenerId m_sessionListener = 0;
    engine::Scheduler* m_scheduler = nullptr;
    bool m_hostCallbacksRegistered = false;
    std::uint64_t m_closedCallbacksScheduled = 0;
    mutable std::set<std::string> m_reported;
};
