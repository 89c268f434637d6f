/*
 * Answers the game's ad messages by calling back into the game, with every outcome decided by
 * build settings that are looked up again for each message. A status request turns the set of
 * ready flags into a full table of true and false. A show request maps the network to its flag,
 * checks it against that same set and then plays out a closed or failed ad as a series of calls.
 * Bad settings are logged and replaced by a fallback, so a recognised show request still ends in
 * its closed callback.
 */
#include "host/AdsService.h"

#include <array>
#include <charconv>
#include <sstream>

namespace host {
namespace {

struct NetworkFlag {
    const char* network;
    const char* flag;
};

// Which flag of "setAdsCacheStatus" stands for which network, per kind of ad.
constexpr std::array<NetworkFlag, 3> INTERSTITIAL_FLAGS{{{"applovin", "AppLovinInterstitial"},
                                                         {"chartboost", "ChartboostInterstitial"},
                                                         {"nativex", "NativeXInterstitial"}}};
constexpr std::array<NetworkFlag, 3> VIDEO_FLAGS{
    {{"applovin", "AppLovinVideo"}, {"chartboost", "ChartboostVideo"}, {"vungle", "VungleVideo"}}};
constexpr std::array<NetworkFlag, 2> OFFER_WALL_FLAGS{
    {{"nativex", "NativeXOfferWall"}, {"fyber", "FlurryOfferWall"}}};

// Both the list reported to the game and the only names READY_SETTING may contain. A flag added to
// one of the tables above must be added here too, or its ad can never be ready.
constexpr std::array<const char*, 8> ALL_FLAGS{
    "VungleVideo",     "AppLovinInterstitial", "AppLovinVideo",    "ChartboostInterstitial",
    "ChartboostVideo", "NativeXInterstitial",  "NativeXOfferWall", "FlurryOfferWall"};

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    // A non-blank character exists here, so the search from the end finds one as well. For " ab "
    // the positions are 1 and 2, which gives a length of 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Null means the network has no ad of this kind: "vungle" has a row for videos but none for
// interstitials.
template <std::size_t N>
const char* flagFor(const std::array<NetworkFlag, N>& flags, const std::string& network) {
    for (const auto& row : flags) {
        if (network == row.network) {
            return row.flag;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> AdsService::setting(const char* key) const {
    return m_context.settings ? m_context.settings->getValue(key) : std::nullopt;
}

void AdsService::logOnce(const std::string& line) const {
    // The whole line is the key, so a setting changed to a different bad text is logged again.
    if (m_logged.insert(line).second) {
        m_context.log(line);
    }
}

std::set<std::string> AdsService::getReadyFlags() const {
    const auto ready = setting(READY_SETTING);
    if (!ready) {
        return {ALL_FLAGS.begin(), ALL_FLAGS.end()};
    }
    std::set<std::string> flags;
    std::istringstream list(*ready);
    std::string name;
    // An empty setting yields no names and therefore an empty set. With "AppLovinVideo, ,Other"
    // only AppLovinVideo is kept: the blank is passed over silently and Other is logged.
    while (std::getline(list, name, ',')) {
        name = trimmed(name);
        if (name.empty()) {
            continue;
        }
        bool known = false;
        for (const char* flag : ALL_FLAGS) {
            known = known || name == flag;
        }
        if (!known) {
            logOnce(std::string("ads: ") + READY_SETTING + ": \"" + name +
                    "\" is not a readiness flag; ignored");
            continue;
        }
        flags.insert(name);
    }
    return flags;
}

bool AdsService::handleMessage(const std::string& methodName, const engine::ValueMap& parameters) {
    if (methodName == "updateAdsCacheStatus") {
        reportCacheStatus();
        return true;
    }
    if (methodName == "showInterstitialAd") {
        show(Kind::interstitial, methodName, parameters);
        return true;
    }
    if (methodName == "showVideoAd") {
        show(Kind::video, methodName, parameters);
        return true;
    }
    if (methodName == "showOfferWall") {
        show(Kind::offerWall, methodName, parameters);
        return true;
    }
    return false;
}

void AdsService::reportCacheStatus() const {
    const auto ready = getReadyFlags();
    engine::ValueMap status;
    for (const char* flag : ALL_FLAGS) {
        // Flags that are not ready are sent as false rather than left out.
        status[flag] = engine::Value(ready.count(flag) > 0);
    }
    m_context.game.call("setAdsCacheStatus", engine::Value(std::move(status)));
}

void AdsService::show(Kind kind, const std::string& methodName,
                      const engine::ValueMap& parameters) {
    const auto networkValue = parameters.find("network");
    // A missing or non-text network becomes an empty text, which matches no table row, so the
    // request ends as a failed ad.
    const std::string network =
        networkValue != parameters.end() &&
                networkValue->second.getType() == engine::Value::Type::String
            ? networkValue->second.asString()
            : std::string();
    const char* flag = nullptr;
    const char* closedCallback = "";
    switch (kind) {
        case Kind::interstitial:
            flag = flagFor(INTERSTITIAL_FLAGS, network);
            closedCallback = "interstatialAdClosedCallback";
            break;
        case Kind::video:
            flag = flagFor(VIDEO_FLAGS, network);
            closedCallback = "videoAdClosedCallback";
            break;
        case Kind::offerWall:
            flag = flagFor(OFFER_WALL_FLAGS, network);
            closedCallback = "offerWallClosedCallback";
            break;
    }

    std::string result = setting(RESULT_SETTING).value_or("closed");
    if (result != "closed" && result != "failed") {
        logOnce(std::string("ads: ") + RESULT_SETTING + ": \"" + result +
                "\" is not closed or failed; ads fail");
        result = "failed";
    }
    // The null test must come first, because count() would build a string from the pointer.
    if (!flag || getReadyFlags().count(flag) == 0) {
        m_context.log("ads: " + methodName + ": network \"" + network +
                      "\" has no ad ready; the ad fails");
        result = "failed";
    }
    if (result == "failed") {
        m_context.game.call(closedCallback, engine::Value());
        return;
    }

    ++m_adsShown;
    m_context.log("ads: " + methodName + ": showing \"" + network + "\"");
    m_context.game.call("stopSoundsBeforeAd", engine::Value());
    if (kind == Kind::offerWall) {
        const std::string text = trimmed(setting(OFFERWALL_REWARD_SETTING).value_or("0"));
        int reward = 0;
        // The whole text must be a number that fits an int: "25" grants 25, while "25x" stops
        // before the end, "-5" is negative and an empty text does not parse, so each of these
        // grants none.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), reward);
        if (error != std::errc() || end != text.data() + text.size() || reward < 0) {
            logOnce(std::string("ads: ") + OFFERWALL_REWARD_SETTING + ": \"" + text +
                    "\" is not a number of coins; the offer wall grants none");
            reward = 0;
        }
        if (reward > 0) {
            m_context.game.call("offerWallRewardReceivedCallback",
                                engine::Value(engine::ValueMap{{"reward", reward}}));
        }
    }
    // The reward has already been sent at this point, and sounds restart only after the game has
    // heard that the ad closed.
    m_context.game.call(closedCallback, engine::Value());
    m_context.game.call("startSoundsAfterAd", engine::Value());
}

}  // namespace host
