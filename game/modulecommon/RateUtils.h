#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/value/Value.h"

namespace engine {
class KeyValueStore;
}

// What the rate, share and version update prompts share: the process flags of the rate
// prompt, the configuration row for this platform, and the clock, store, delays and store-page
// opener they use, each replaceable so their rules can be checked with a fixed clock.
class RateUtils {
public:
    // True: no rate prompt is due in this run.
    static bool isRatePopupScheduled;
    static bool isBlackHatEnabled;

    // Of a class's rows ("results"), the one for this platform: rows whose "Platform" is "all"
    // apply unless a row for one of `platforms` comes, which applies and ends the search. Texts
    // are compared in lower case. An empty map when no row applies.
    static engine::ValueMap selectConfigurationRow(const engine::ValueMap& configuration,
                                                   const std::vector<std::string>& platforms);

    // Seconds since the epoch.
    static long now();
    static void setClock(std::function<long()> clock);
    // The game's key/value store (the engine's unless a test gives one).
    static engine::KeyValueStore& store();
    static void setStore(engine::KeyValueStore* store);
    // Runs `work` after `seconds` on the main thread (the director's scheduler; at once
    // without a director).
    static void runAfter(float seconds, std::function<void()> work);
    static void setDelayRunner(std::function<void(float, std::function<void()>)> runner);
    // Opens the application's store page (the build setting "STORE_URL").
    static void openStorePage();
    static void setStorePageOpener(std::function<void(const std::string& url)> opener);
    // A build setting ("APP_VERSION", "STORE_URL"); empty when not set.
    static std::string configurationValue(const std::string& key);
    static void setConfigurationSource(std::function<std::string(const std::string&)> source);

private:
    static std::function<long()> s_clock;
    static engine::KeyValueStore* s_store;
    static std::function<void(float, std::function<void()>)> s_delayRunner;
    static std::function<void(const std::string&)> s_storePageOpener;
    static std::function<std::string(const std::string&)> s_configurationSource;
};
