/*
 * Keeps the rate prompt's process-wide flags and routes the clock, store, delays, store page and
 * build settings through static hooks. An empty hook, or a null store pointer, selects the
 * built-in behaviour, so passing an empty function or null to a setter restores it. The hooks are
 * looked up on every call, so a replacement takes effect at once. openStorePage reads its address
 * through configurationValue, so a replaced source also decides which page is opened.
 */
#include "game/modulecommon/RateUtils.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>

#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/storage/KeyValueStore.h"
#include "game/modulecommon/ConfigurationStorageHandler.h"
#include "game/modulecommon/ModuleLog.h"

// Starts as true, the value meaning that no prompt is due, so the prompt stays off until other
// code clears it.
bool RateUtils::isRatePopupScheduled = true;
bool RateUtils::isBlackHatEnabled = false;
std::function<long()> RateUtils::s_clock;
engine::KeyValueStore* RateUtils::s_store = nullptr;
std::function<void(float, std::function<void()>)> RateUtils::s_delayRunner;
std::function<void(const std::string&)> RateUtils::s_storePageOpener;
std::function<std::string(const std::string&)> RateUtils::s_configurationSource;

namespace {

std::string lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// Only the row's text is lowered here, so `platforms` must already be in lower case. With
// platforms {"android"} and rows "ALL", "iOS", "Android", the first is remembered, the second
// skipped and the third returned. Without the third row the "ALL" row would be the result.
engine::ValueMap RateUtils::selectConfigurationRow(const engine::ValueMap& configuration,
                                                   const std::vector<std::string>& platforms) {
    const auto results = configuration.find("results");
    if (results == configuration.end()) {
        return {};
    }
    engine::ValueMap chosen;
    for (const auto& row : results->second.asValueVector()) {
        if (row.getType() != engine::Value::Type::Map) {
            continue;
        }
        const auto platform = row.asValueMap().find("Platform");
        if (platform == row.asValueMap().end()) {
            continue;
        }
        const std::string name = lower(platform->second.asString());
        if (std::find(platforms.begin(), platforms.end(), name) != platforms.end()) {
            return row.asValueMap();
        }
        if (name == "all") {
            // No early return here, because a later row may still name the platform; among several
            // "all" rows the last one wins.
            chosen = row.asValueMap();
        }
    }
    return chosen;
}

long RateUtils::now() {
    if (s_clock) {
        return s_clock();
    }
    // This is wall-clock time, so it can jump forwards or backwards when the device's clock is
    // changed.
    return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count());
}

void RateUtils::setClock(std::function<long()> clock) {
    s_clock = std::move(clock);
}

engine::KeyValueStore& RateUtils::store() {
    return s_store ? *s_store : engine::KeyValueStore::getInstance();
}

// The pointer is borrowed: the store must outlive its use here, and null goes back to the engine's
// store.
void RateUtils::setStore(engine::KeyValueStore* store) {
    s_store = store;
}

void RateUtils::runAfter(float seconds, std::function<void()> work) {
    if (s_delayRunner) {
        s_delayRunner(seconds, std::move(work));
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    if (!director) {
        work();
        return;
    }
    // The timer owns what it delivers, so nothing it refers to can be gone when it fires.
    auto token = std::make_shared<int>(0);
    // The token's address is the timer's key. The lambda holds the token too, so the address can't
    // be reused while the lambda exists, and two pending delays never share a key.
    director->getScheduler().scheduleOnce([token, work = std::move(work)](float) { work(); },
                                          token.get(), seconds, "RateUtils::runAfter");
}

void RateUtils::setDelayRunner(std::function<void(float, std::function<void()>)> runner) {
    s_delayRunner = std::move(runner);
}

void RateUtils::openStorePage() {
    const std::string url = configurationValue("STORE_URL");
    // The opener is called even when the address is empty, so it has to cope with that itself.
    if (s_storePageOpener) {
        s_storePageOpener(url);
        return;
    }
    modulecommon::logModuleLine("store page: " +
                                (url.empty() ? std::string("STORE_URL not set") : url));
}

void RateUtils::setStorePageOpener(std::function<void(const std::string&)> opener) {
    s_storePageOpener = std::move(opener);
}

std::string RateUtils::configurationValue(const std::string& key) {
    if (s_configurationSource) {
        return s_configurationSource(key);
    }
    return ConfigurationStorageHandler::getInstance()->getValueForKey(key);
}

void RateUtils::setConfigurationSource(std::function<std::string(const std::string&)> source) {
    s_configurationSource = std::move(source);
}
