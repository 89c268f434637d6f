/*
 * Chooses which ad network the host shows, answers the caller when the ad closes, and keeps the ad
 * limits and the coins earned on offer walls. initializeAds() loads the configuration from files,
 * asks the backend for newer rows and starts the timer that requests readiness from the host. The
 * host's flags arrive in setAdsCacheStatus(), and show() takes the first ready network of the
 * sorted list. show() neither checks nor counts limits: callers ask the validity methods before
 * and call the record methods themselves. Day counts and pending coins live in the key-value
 * store, session counts only in memory.
 */
#include "game/modules/ads/AdsHandler.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>

#include "engine/bridge/HostBridge.h"
#include "engine/files/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/storage/KeyValueStore.h"
#include "game/events/CustomEvents.h"
#include "game/modulecommon/CommonModule.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/RemoteConfigurationCache.h"
#include "game/modules/ModuleEnvironment.h"
#include "game/modules/ValueNumbers.h"
#include "game/modules/ads/AdsCacheStatus.h"
#include "game/modules/ads/AdsConfigurationReader.h"
#include "game/sound/SoundsHandler.h"

AdsHandler* AdsHandler::s_instance = nullptr;

namespace {

constexpr const char* LOG_PREFIX = "ads: ";
constexpr const char* MODULE = "ads";
constexpr std::int64_t SECONDS_PER_DAY = 86400;
constexpr const char* CACHE_STATUS_TIMER = "updateAdsCacheStatus";

// Loading and storing share this name, so an answer saved by parseDataRetrievedSuccess() is the
// one loadClass() looks for at the next start.
std::string configurationFile(const std::string& className) {
    return std::string(AdsHandler::CONFIGURATION_FILE_PREFIX) + className + ".plist";
}

// The message that makes the host show an ad of this kind; show() also uses it as the label of its
// log lines. The empty string is only reached by a value outside the enum.
const char* showMessage(AdsHandler::eAdKind kind) {
    switch (kind) {
        case AdsHandler::eAdKind::interstitial:
            return "showInterstitialAd";
        case AdsHandler::eAdKind::video:
            return "showVideoAd";
        case AdsHandler::eAdKind::offerWall:
            return "showOfferWall";
    }
    return "";
}

// Used for the log line in adClosed(). The spelling has to stay the same as in
// registerHostCallbacks(), or the log names a callback that is not registered.
const char* closedCallback(AdsHandler::eAdKind kind) {
    switch (kind) {
        case AdsHandler::eAdKind::interstitial:
            return "interstatialAdClosedCallback";
        case AdsHandler::eAdKind::video:
            return "videoAdClosedCallback";
        case AdsHandler::eAdKind::offerWall:
            return "offerWallClosedCallback";
    }
    return "";
}

// Null stands for both an absent key and parameters that are no map. The pointer refers into
// `parameters`, so it must not outlive them.
const engine::Value* member(const engine::Value& parameters, const char* key) {
    if (parameters.getType() != engine::Value::Type::Map) {
        return nullptr;
    }
    const auto found = parameters.asValueMap().find(key);
    return found == parameters.asValueMap().end() ? nullptr : &found->second;
}

}  // namespace

// Can run before initializeAds(), as any static query creates the handler. The dispatcher and the
// host callbacks are therefore provisional here, and initializeAds() replaces or completes them.
AdsHandler::AdsHandler() {
    engine::Director* director = engine::Director::getInstance();
    m_scheduler = &director->getScheduler();
    listenForSessionEnd(&director->getEventDispatcher());
    registerHostCallbacks();
}

AdsHandler::~AdsHandler() {
    // The parse handler, scheduler, dispatcher and bridge all hold this object or lambdas
    // capturing it, so each has to let go before it is gone. A closing still waiting for its delay
    // is dropped too, and its caller gets no answer.
    ParseHandler::forgetHandler(this);
    if (m_scheduler) {
        m_scheduler->unscheduleAllForTarget(this);
    }
    if (m_events && m_sessionListener) {
        m_events->removeEventListener(m_sessionListener);
    }
    if (auto* bridge = engine::HostBridge::getInstance(); bridge && m_hostCallbacksRegistered) {
        bridge->removeCallbackGroup(CALLBACK_GROUP);
    }
}

AdsHandler* AdsHandler::getInstance() {
    if (!s_instance) {
        s_instance = new AdsHandler();
    }
    return s_instance;
}

void AdsHandler::destroyInstance() {
    delete s_instance;
    // Cleared so that the next getInstance() builds a new handler instead of returning the deleted
    // one.
    s_instance = nullptr;
}

void AdsHandler::registerHostCallbacks() {
    auto* bridge = engine::HostBridge::getInstance();
    if (!bridge) {
        // Returns with m_hostCallbacksRegistered still false, which is what makes initializeAds()
        // try again once a bridge exists.
        reportOnce(std::string(LOG_PREFIX) +
                   "no host bridge; no network has an ad ready until one is there at start");
        return;
    }
    // Registers under the common CALLBACK_GROUP, which lets the destructor remove all of them in
    // one call, and drops the node argument that no handler here needs.
    const auto add = [&](const char* name, std::function<void(const engine::Value&)> handle) {
        bridge->addCallback(
            CALLBACK_GROUP, name,
            [handle = std::move(handle)](engine::Node*, const engine::Value& p) { handle(p); });
    };
    add("setAdsCacheStatus", [this](const engine::Value& p) { setAdsCacheStatus(p); });
    add("interstatialAdClosedCallback", [this](const engine::Value&) { interstitialAdClosed(); });
    add("videoAdClosedCallback", [this](const engine::Value&) { videoAdClosed(); });
    add("offerWallClosedCallback", [this](const engine::Value&) { offerWallClosed(); });
    add("offerWallRewardReceivedCallback",
        [this](const engine::Value& p) { offerWallRewardReceived(p); });
    add("stopSoundsBeforeAd", [this](const engine::Value&) { stopSoundsBeforeAd(); });
    add("startSoundsAfterAd", [this](const engine::Value&) { startSoundsAfterAd(); });
    m_hostCallbacksRegistered = true;
}

void AdsHandler::listenForSessionEnd(engine::EventDispatcher* events) {
    // The old listener goes first; otherwise a change of dispatcher would leave one behind that
    // still calls into this object.
    if (m_events && m_sessionListener) {
        m_events->removeEventListener(m_sessionListener);
        m_sessionListener = 0;
    }
    m_events = events;
    if (m_events) {
        m_sessionListener = m_events->addCustomEventListener(
            events::ADS_LIMIT_SESSION_ENDED, [this](engine::EventCustom&) { sessionEnded(); }, 1);
    }
}

void AdsHandler::initializeAds(engine::EventDispatcher* events) {
    AdsHandler* handler = getInstance();
    if (events && events != handler->m_events) {
        handler->listenForSessionEnd(events);
    }
    if (!handler->m_hostCallbacksRegistered) {
        // Made before the bridge existed (an early limit check): the host can answer from now.
        handler->registerHostCallbacks();
    }
    auto& files = engine::FileUtils::getInstance();
    // The search paths have to be in place before loadClass(), which finds the packaged files by
    // their bare names.
    files.addSearchPath("ModuleAdsResources");
    files.addSearchPath("ModuleAdsResources/Configs");
    for (const char* className : {ADS_CLASS, VIDEOS_CLASS, OFFER_WALLS_CLASS, AD_LIMIT_CLASS}) {
        handler->loadClass(className);
    }
    CommonModuleUtils::setupHostModule(HOST_MODULE, "initialize", false);
    // The handler is passed as the target as well as captured, so that the destructor's
    // unscheduling ends this timer before the pointer becomes invalid.
    handler->m_scheduler->schedule([handler](float) { handler->updateAdsCacheStatus(); }, handler,
                                   CACHE_STATUS_INTERVAL_SECONDS, CACHE_STATUS_TIMER);
}

// Applies the best local configuration and then asks the backend in every case, even when no file
// was usable. At worst the class keeps its earlier values until an answer arrives.
void AdsHandler::loadClass(const std::string& className) {
    const std::string file = configurationFile(className);
    const auto configuration = modulecommon::loadRemoteConfiguration(file, file);
    bool applied =
        configuration && applyClass(className, configuration->configuration, configuration->source);
    // Only a refused cached answer leads to a second attempt. If the refused file was already the
    // packaged one, reading it again would fail in the same way.
    if (!applied && configuration &&
        configuration->source == modulecommon::cachedConfigurationPath(file)) {
        // The cached answer reads but none of its rows can be used: the packaged default.
        auto& files = engine::FileUtils::getInstance();
        const std::string packaged = files.fullPathForFilename(file);
        std::string error;
        if (const auto map =
                packaged.empty() ? std::nullopt : files.getValueMapFromFile(packaged, &error)) {
            applied = applyClass(className, *map, packaged);
        } else if (!error.empty()) {
            modulecommon::logModuleLine(std::string(LOG_PREFIX) + error);
        }
    }
    if (!applied) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + "no usable " + file + "; class \"" +
                                    className + "\" keeps what it had");
    }
    // Requested after the files were applied, so that the backend's rows replace theirs and not
    // the other way round. The answer comes back with the class name as its tag.
    ParseHandler::getParseClassData(className, this);
}

// Sends a class to its reader and tells whether its rows were taken. loadClass() falls back on
// false, and parseDataRetrievedSuccess() stores an answer only on true. An unknown class is
// refused.
bool AdsHandler::applyClass(const std::string& className, const engine::ValueMap& configuration,
                            const std::string& source) {
    if (className == ADS_CLASS) {
        return applyNetworkConfiguration(eAdKind::interstitial, configuration, source);
    }
    if (className == VIDEOS_CLASS) {
        return applyNetworkConfiguration(eAdKind::video, configuration, source);
    }
    if (className == OFFER_WALLS_CLASS) {
        return applyNetworkConfiguration(eAdKind::offerWall, configuration, source);
    }
    if (className == AD_LIMIT_CLASS) {
        return applyLimitConfiguration(configuration, source);
    }
    return false;
}

bool AdsHandler::applyNetworkConfiguration(eAdKind kindId, const engine::ValueMap& configuration,
                                           const std::string& source) {
    // Everything is read into a separate list first, so a refused answer leaves the networks in
    // use untouched. An accepted one replaces the whole list, and an empty list leaves the kind
    // with no network.
    auto networks = ads::readNetworkRows(configuration, source);
    if (!networks) {
        return false;
    }
    sortNetworks(*networks);
    // A network the host already reported keeps its readiness across a reload, so a backend
    // answer arriving between two refreshes does not hide a ready ad.
    Kind& k = kind(kindId);
    for (auto& network : *networks) {
        for (const auto& previous : k.networks) {
            if (previous.getNetworkName() == network.getNetworkName()) {
                // Matches by name within the same kind. A network new to the list starts as not
                // ready and waits for the next setAdsCacheStatus().
                network.setIsCached(previous.getIsCached());
            }
        }
    }
    k.networks = std::move(*networks);
    return true;
}

bool AdsHandler::applyLimitConfiguration(const engine::ValueMap& configuration,
                                         const std::string& source) {
    const auto limits = ads::readLimitRows(configuration, source);
    if (!limits) {
        return false;
    }
    for (const auto& limit : *limits) {
        // Limits are merged, unlike networks: a type missing from the answer keeps its old limits,
        // and of two rows with the same type the last one counts.
        m_limits[limit.getAdLimitType()] = limit;
    }
    return true;
}

void AdsHandler::sortNetworks(std::vector<AdNetworkModels>& networks) {
    // Lower numbers come first and 0 goes to the end: 0, 2, 1 becomes 1, 2, 0. The sort is stable,
    // so networks of equal priority stay in row order.
    std::stable_sort(networks.begin(), networks.end(),
                     [](const AdNetworkModels& a, const AdNetworkModels& b) {
                         const bool aRanked = a.getPriority() != 0;
                         const bool bRanked = b.getPriority() != 0;
                         if (aRanked != bRanked) {
                             return aRanked;
                         }
                         return aRanked && a.getPriority() < b.getPriority();
                     });
}

AdsHandler::Kind& AdsHandler::kind(eAdKind kindId) {
    switch (kindId) {
        case eAdKind::interstitial:
            return m_interstitials;
        case eAdKind::video:
            return m_videos;
        case eAdKind::offerWall:
            return m_offerWalls;
    }
    return m_interstitials;
}

const AdsHandler::Kind& AdsHandler::kind(eAdKind kindId) const {
    // Shares the switch with the non-const version, which only picks a member and changes nothing;
    // the result is const again for the caller.
    return const_cast<AdsHandler*>(this)->kind(kindId);
}

const std::vector<AdNetworkModels>& AdsHandler::getNetworks(eAdKind kindId) const {
    return kind(kindId).networks;
}

bool AdsHandler::isShowing(eAdKind kindId) const {
    return kind(kindId).showing;
}

// --- showing ---------------------------------------------------------------------------

bool AdsHandler::showInterstitialAd(AdCallback cb) {
    return getInstance()->show(eAdKind::interstitial, std::move(cb));
}

bool AdsHandler::showVideoAd(AdCallback cb) {
    return getInstance()->show(eAdKind::video, std::move(cb));
}

bool AdsHandler::showOfferWall(AdCallback cb) {
    return getInstance()->show(eAdKind::offerWall, std::move(cb));
}

// True means the request went to the host and `cb` waits for adClosed(). On false `cb` is never
// called, so the caller has to carry on by itself.
bool AdsHandler::show(eAdKind kindId, AdCallback cb) {
    Kind& k = kind(kindId);
    if (k.showing) {
        // Taking this caller would drop the first one's answer: the ad on screen keeps it.
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + showMessage(kindId) +
                                    ": an ad of this kind is still showing; not shown");
        return false;
    }
    // The list is sorted by priority, so the first ready network is also the best ranked one.
    const auto chosen = std::find_if(k.networks.begin(), k.networks.end(),
                                     [](const AdNetworkModels& n) { return n.getIsCached(); });
    if (chosen == k.networks.end()) {
        return false;
    }
    auto* bridge = engine::HostBridge::getInstance();
    if (!bridge || !bridge->getHost()) {
        // Nobody would ever report the ad closed, and the caller would wait for good.
        reportOnce(std::string(LOG_PREFIX) + showMessage(kindId) + ": no host; not shown");
        return false;
    }
    // The callback, the showing flag and the readiness are all settled before the message goes
    // out, so a host that reports back during sendMessage() finds them complete. The name is
    // copied because a reload in that time could replace the list `chosen` points into.
    k.pending = std::move(cb);
    k.showing = true;
    const std::string network = chosen->getNetworkName();
    if (kindId == eAdKind::video) {
        // Only a video uses up its readiness here. An interstitial or offer-wall network stays
        // ready until the host reports otherwise.
        chosen->setIsCached(false);
    }
    bridge->sendMessage(showMessage(kindId), engine::ValueMap{{"network", network}}, RECEIVER);
    if (m_events) {
        m_events->dispatchCustomEvent(events::MANAGED_BACKGROUND_TASK_STARTED);
    }
    if (kindId == eAdKind::video) {
        // The video played its ad: ask which networks have another one ready.
        updateAdsCacheStatus();
        // Undone by adClosed() with the same level. For the other kinds show() pauses nothing;
        // sounds then stop only if the host sends stopSoundsBeforeAd.
        SoundsHandler::getInstance().pauseAll(AD_SOUND_PAUSE_LEVEL);
    }
    return true;
}

bool AdsHandler::isInterstitialFill() {
    // Looks at readiness alone. showInterstitialAd() can still return false afterwards, because an
    // ad of the kind is showing or there is no host.
    const auto& networks = getInstance()->m_interstitials.networks;
    return std::any_of(networks.begin(), networks.end(),
                       [](const AdNetworkModels& n) { return n.getIsCached(); });
}

bool AdsHandler::isVideoAdFill() {
    const auto& networks = getInstance()->m_videos.networks;
    return std::any_of(networks.begin(), networks.end(),
                       [](const AdNetworkModels& n) { return n.getIsCached(); });
}

bool AdsHandler::isOfferWallFill() {
    const auto& networks = getInstance()->m_offerWalls.networks;
    return std::any_of(networks.begin(), networks.end(),
                       [](const AdNetworkModels& n) { return n.getIsCached(); });
}

// --- host traffic ----------------------------------------------------------------------

void AdsHandler::updateAdsCacheStatus() {
    // Only asks; the flags arrive separately through setAdsCacheStatus(). The timer repeats this
    // call, so a missing bridge is reported once and not on each round.
    auto* bridge = engine::HostBridge::getInstance();
    if (!bridge) {
        reportOnce(std::string(LOG_PREFIX) + "no host bridge; readiness is never asked");
        return;
    }
    bridge->sendMessage("updateAdsCacheStatus", engine::Value(), RECEIVER);
}

void AdsHandler::setAdsCacheStatus(const engine::Value& parameters) {
    if (parameters.getType() != engine::Value::Type::Map) {
        reportOnce(std::string(LOG_PREFIX) + "setAdsCacheStatus: expected a map of flags, found " +
                   parameters.describe() + "; readiness unchanged");
        return;
    }
    // Walks the configured networks and not the received flags, so a flag without a configured
    // network is ignored. Each network is updated by itself, and one bad or absent flag does not
    // hold up the rest.
    for (const eAdKind kindId : {eAdKind::interstitial, eAdKind::video, eAdKind::offerWall}) {
        for (auto& network : kind(kindId).networks) {
            const char* flag = ads::cacheStatusFlag(kindId, network.getNetworkName());
            if (!flag) {
                continue;
            }
            const engine::Value* value = member(parameters, flag);
            // Numbers are taken as well as bools, so a flag sent as 1 or 0 works like true or
            // false.
            if (!value || (value->getType() != engine::Value::Type::Bool && !value->isNumber())) {
                reportOnce(std::string(LOG_PREFIX) + "setAdsCacheStatus: " + flag +
                           ": expected a bool, found " +
                           (value ? value->describe() : std::string("nothing")) + "; \"" +
                           network.getNetworkName() + "\" keeps its state");
                continue;
            }
            network.setIsCached(value->asBool());
        }
    }
}

void AdsHandler::interstitialAdClosed() {
    adClosed(eAdKind::interstitial);
}

void AdsHandler::videoAdClosed() {
    adClosed(eAdKind::video);
}

void AdsHandler::offerWallClosed() {
    adClosed(eAdKind::offerWall);
}

// Frees the kind at once but answers the caller after a delay. A closing without an ad on screen
// is logged and still goes through: there is no callback to run, but for a video the sounds are
// resumed.
void AdsHandler::adClosed(eAdKind kindId) {
    Kind& k = kind(kindId);
    if (!k.showing) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + closedCallback(kindId) +
                                    ": no ad of this kind is showing; nobody to answer");
    }
    // The caller is taken now, so an ad shown in the next 0.1 s has its own.
    AdCallback callback = std::move(k.pending);
    // A moved-from std::function has an unspecified content, so it is emptied explicitly;
    // otherwise a stray second closing might call the old callback again.
    k.pending = nullptr;
    k.showing = false;
    const bool resumeSounds = kindId == eAdKind::video;
    // A key per closing: two closings within the delay must both be answered.
    const std::string key = std::string("adClosed-") + std::to_string(++m_closedCallbacksScheduled);
    m_scheduler->scheduleOnce(
        [callback = std::move(callback), resumeSounds](float) {
            // Sounds resume before the caller is answered. If the callback shows another video,
            // the pause for that ad then comes last and holds; in the other order this resume
            // would cancel it.
            if (resumeSounds) {
                SoundsHandler::getInstance().resumeAll(AD_SOUND_PAUSE_LEVEL);
            }
            if (callback) {
                callback();
            }
        },
        this, CLOSED_CALLBACK_DELAY_SECONDS, key);
}

void AdsHandler::offerWallRewardReceived(const engine::Value& parameters) {
    const engine::Value* value = member(parameters, "reward");
    const auto reward = value ? modules::wholeNumber(*value) : std::nullopt;
    // A reward of 0 is accepted and changes nothing, while a fraction, a negative number or a
    // missing value is logged and leaves the stored coins as they are.
    if (!reward || *reward < 0) {
        modulecommon::logModuleLine(
            std::string(LOG_PREFIX) +
            "offerWallRewardReceivedCallback: reward: expected a whole number of at least 0, "
            "found " +
            (value ? value->describe() : std::string("nothing")) + "; no coins added");
        return;
    }
    const std::int64_t pending = getPendingOffersReward();
    // Added in 64 bits so the sum cannot wrap before the check: 2147483600 pending plus 100 gives
    // 2147483700, which is then stored as 2147483647.
    std::int64_t total = pending + *reward;
    if (total > INT_MAX) {
        modulecommon::logModuleLine(
            std::string(LOG_PREFIX) + "offerWallRewardReceivedCallback: reward " +
            std::to_string(*reward) + " on top of " + std::to_string(pending) +
            " pending is capped at " + std::to_string(INT_MAX));
        total = INT_MAX;
    }
    auto& store = modules::store();
    store.setIntegerForKey(OFFERWALL_REWARD_KEY, static_cast<int>(total));
    // Flushed at once, since the host's report is the only source of these coins here and they
    // should not wait for a later save.
    store.flush();
}

void AdsHandler::stopSoundsBeforeAd() {
    SoundsHandler::getInstance().pauseAll(AD_SOUND_PAUSE_LEVEL);
}

void AdsHandler::startSoundsAfterAd() {
    SoundsHandler::getInstance().resumeAll(AD_SOUND_PAUSE_LEVEL);
}

// --- limits ----------------------------------------------------------------------------

std::string AdsHandler::getCurrentDateString() {
    // The day is taken in UTC, so day limits start afresh at midnight UTC whatever the player's
    // time zone.
    const std::time_t now = static_cast<std::time_t>(modules::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    // The month counts from 0 and the year from 1900, so the third of March begins with "3_2_".
    // The text is part of the stored keys; another format would lose the current day's counts.
    std::snprintf(text, sizeof text, "%d_%d_%d", utc.tm_mday, utc.tm_mon, utc.tm_year);
    return text;
}

int AdsHandler::storedCount(const std::string& key) const {
    // A missing or negative stored count is taken as 0, so a bad entry cannot grant more ads than
    // the limit allows.
    const int count = modules::readStoredInt(key, MODULE).value_or(0);
    return std::max(count, 0);
}

int AdsHandler::getSessionCount(const std::string& limitType) const {
    if (limitType == OFFER_WALL_LIMIT) {
        return m_offerWallSessionCount;
    }
    if (limitType == REWARDED_VIDEO_LIMIT) {
        return m_rewardedVideoSessionCount;
    }
    if (limitType == PLACEMENT_ADS_LIMIT) {
        return m_placementAdsSessionCount;
    }
    // A type without a session counter reads as 0, which leaves only its day limit to hold it back
    // once its LimitSession is above 0.
    return 0;
}

bool AdsHandler::isValidForDayLimit(const std::string& limitType, const char* dayKeyPrefix) const {
    const auto limit = m_limits.find(limitType);
    if (limit == m_limits.end()) {
        reportOnce(std::string(LOG_PREFIX) + "limit \"" + limitType +
                   "\" is not configured; no such ad is shown");
        return false;
    }
    // Both counts must be below their limits, as the ad about to be shown is not counted yet. With
    // LimitSession 2 and LimitDay 5, a third ad in the session is refused even if the day has seen
    // only two. A limit of 0 refuses every ad.
    return getSessionCount(limitType) < limit->second.getLimitSession() &&
           storedCount(dayKeyPrefix + getCurrentDateString()) < limit->second.getLimitDay();
}

// Counts one ad shown, in memory for the session and in the store for the day. It does not check
// the limit, so the validity check has to come first.
void AdsHandler::recordForDayLimit(const std::string& limitType, const char* dayKeyPrefix) {
    if (limitType == OFFER_WALL_LIMIT) {
        ++m_offerWallSessionCount;
    } else if (limitType == REWARDED_VIDEO_LIMIT) {
        ++m_rewardedVideoSessionCount;
    } else if (limitType == PLACEMENT_ADS_LIMIT) {
        ++m_placementAdsSessionCount;
    }
    // Each day has its own key, so nothing needs resetting at midnight: the new key is absent and
    // counts as 0.
    const std::string key = dayKeyPrefix + getCurrentDateString();
    const int today = storedCount(key);
    auto& store = modules::store();
    // At INT_MAX the count stays put, because adding 1 would overflow a signed int.
    store.setIntegerForKey(key, today == INT_MAX ? today : today + 1);
    store.flush();
}

bool AdsHandler::isOfferWallValidForDayLimit() {
    // The type selects the limit row and session counter, the key prefix the stored day count. The
    // matching record method has to use the same pair, or the check reads a count nobody raises.
    return getInstance()->isValidForDayLimit(OFFER_WALL_LIMIT, OFFERWALL_LOGGED_DATE_KEY);
}

bool AdsHandler::isRewardedVideoValidForDayLimit() {
    return getInstance()->isValidForDayLimit(REWARDED_VIDEO_LIMIT, REWARDED_VIDEO_LOGGED_DATE_KEY);
}

bool AdsHandler::isPlacementAdsValidForDayLimit() {
    AdsHandler* handler = getInstance();
    if (!handler->isValidForDayLimit(PLACEMENT_ADS_LIMIT, PLACEMENT_ADS_LOGGED_DATE_KEY)) {
        return false;
    }
    // at() finds the row because isValidForDayLimit() has just refused an unconfigured type. The
    // product is made in 64 bits: 2 days are 172800 seconds, but 30000 days would already exceed
    // an int.
    const std::int64_t wait =
        static_cast<std::int64_t>(handler->m_limits.at(PLACEMENT_ADS_LIMIT).getDaysWait()) *
        SECONDS_PER_DAY;
    // The wait runs from the install time and its end is included, so a DaysWait of 0 passes as
    // soon as the install time is not in the future.
    return modules::now() - CommonModule::getGameInstallTime() >= wait;
}

void AdsHandler::recordOfferWallForDayLimit() {
    getInstance()->recordForDayLimit(OFFER_WALL_LIMIT, OFFERWALL_LOGGED_DATE_KEY);
}

void AdsHandler::recordRewardedVideoForDayLimit() {
    getInstance()->recordForDayLimit(REWARDED_VIDEO_LIMIT, REWARDED_VIDEO_LOGGED_DATE_KEY);
}

void AdsHandler::recordPlacementAdsForDayLimit() {
    getInstance()->recordForDayLimit(PLACEMENT_ADS_LIMIT, PLACEMENT_ADS_LOGGED_DATE_KEY);
}

void AdsHandler::sessionEnded() {
    // Only the session counts start over. The day counts stay in the store, so a new session does
    // not lift a day limit already reached.
    m_offerWallSessionCount = 0;
    m_rewardedVideoSessionCount = 0;
    m_placementAdsSessionCount = 0;
}

// --- offer-wall coins ------------------------------------------------------------------

int AdsHandler::getPendingOffersReward() {
    const auto pending = modules::readStoredInt(OFFERWALL_REWARD_KEY, MODULE);
    // A negative entry is reported and read as 0, not corrected in the store. The next reward then
    // overwrites it: with -5 stored, a reward of 20 leaves 20.
    if (pending && *pending < 0) {
        getInstance()->reportOnce(std::string(LOG_PREFIX) + modules::store().getFilePath() + ": " +
                                  OFFERWALL_REWARD_KEY + ": " + std::to_string(*pending) +
                                  " is not an amount of coins; none pending");
        return 0;
    }
    return pending.value_or(0);
}

void AdsHandler::clearPendingOffersReward() {
    auto& store = modules::store();
    // Drops the whole amount without returning it, so the caller has to read
    // getPendingOffersReward() and credit the coins first.
    store.setIntegerForKey(OFFERWALL_REWARD_KEY, 0);
    store.flush();
}

// --- backend ---------------------------------------------------------------------------

void AdsHandler::parseDataRetrievedSuccess(const std::string& tag, const engine::Value& data) {
    if (tag != ADS_CLASS && tag != VIDEOS_CLASS && tag != OFFER_WALLS_CLASS &&
        tag != AD_LIMIT_CLASS) {
        // Answers for other classes are passed over without a log line, as they do not concern the
        // ads.
        return;
    }
    const std::string source = "backend class \"" + tag + "\"";
    // Checked before asValueMap() is used below, so an answer of another shape is logged with its
    // content and goes no further.
    if (!modulecommon::isConfigurationAnswer(data)) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + source + ": answer " +
                                    data.describe() +
                                    " has no \"results\" list; the current configuration stays");
        return;
    }
    // Applied at once; kept for the next start only when it could be applied.
    if (applyClass(tag, data.asValueMap(), source)) {
        modulecommon::storeRemoteConfiguration(configurationFile(tag), data);
    }
}

void AdsHandler::parseDataRetrievedFailed(const std::string& error) {
    // Nothing is undone or asked again here; whatever loadClass() applied from the files stays in
    // force.
    modulecommon::logModuleLine(std::string(LOG_PREFIX) + "backend request for class \"" +
                                ParseHandler::tagOfFailure(error) + "\" failed (" + error +
                                "); the current configuration stays");
}

void AdsHandler::reportOnce(const std::string& line) const {
    // The whole text is the key, so the same problem with a different value is logged again. The
    // set lives as long as the handler and keeps the repeated readiness and limit checks from
    // filling the log.
    if (m_reported.insert(line).second) {
        modulecommon::logModuleLine(line);
    }
}
