/*
 * Keeps per-level counters in a key/value store and turns them into analytics events. Each add
 * goes through addTo, which reads the stored number, raises it and writes it back, so no count is
 * held in memory. logUserActions later walks the levels, posts what has gathered and sets it back
 * to zero, which makes each report cover the time since the one before.
 */
#include "game/economy/PlayerActionsManager.h"

#include <climits>
#include <map>

#include "engine/storage/KeyValueStore.h"
#include "game/levels/LevelConfigHandler.h"
#include "game/modulecommon/AnalyticsHandler.h"
#include "game/modulecommon/ConfigurationStorageHandler.h"

namespace {

engine::KeyValueStore* s_store = nullptr;

// Resolved on each call, so a replaced store takes effect at the next access; counts already
// written stay in the earlier one.
engine::KeyValueStore& store() {
    return s_store ? *s_store : engine::KeyValueStore::getInstance();
}

// Posts `event` with {"Level<n>": value} and clears the counter when it is not zero.
void reportAndClear(const char* counter, int level, const std::string& levelName) {
    const std::string key = PlayerActionsManager::counterKey(counter, level);
    const int value = store().getIntegerForKey(key, 0);
    if (value == 0) {
        return;
    }
    AnalyticsHandler::postCustomEvent(counter, {{levelName, std::to_string(value)}});
    store().setIntegerForKey(key, 0);
}

}  // namespace

void PlayerActionsManager::setKeyValueStore(engine::KeyValueStore* store) {
    s_store = store;
}

std::string PlayerActionsManager::counterKey(const char* counter, int level) {
    return std::string(counter) + "_" + std::to_string(level);
}

void PlayerActionsManager::addTo(const char* counter, int level, int amount) {
    if (level < 0 || amount <= 0) {
        return;
    }
    const std::string key = counterKey(counter, level);
    // Added in 64 bits because the int sum could overflow: 2147483647 + 1 is held at 2147483647.
    const long long sum = static_cast<long long>(store().getIntegerForKey(key, 0)) + amount;
    store().setIntegerForKey(key, sum > INT_MAX ? INT_MAX : static_cast<int>(sum));
}

void PlayerActionsManager::addToUserSpinCount(int level) {
    addTo(SPINS_KEY, level, 1);
}

void PlayerActionsManager::addToBetAmount(int bet, int level) {
    addTo(TOTAL_BET_KEY, level, bet);
}

void PlayerActionsManager::addToTimeSpentInLevel(int seconds, int level) {
    addTo(TIME_SPENT_KEY, level, seconds);
    store().flush();
}

void PlayerActionsManager::logLoadingTime(float seconds) {
    AnalyticsHandler::postCustomEvent(LOAD_TIME_EVENT, std::to_string(seconds));
}

void PlayerActionsManager::logUserActions() {
    // The version is part of the key, so a newly installed version finds no flag and reads the
    // default, true.
    const std::string firstRunKey =
        std::string(FIRST_RUN_SPINS_KEY) + "_" +
        ConfigurationStorageHandler::getInstance()->getValueForKey(APP_VERSION_KEY);
    const bool firstReport = store().getBoolForKey(firstRunKey, true);
    const int levels = LevelConfigHandler::getTotalLevelCount();
    for (int level = 0; level < levels; ++level) {
        const std::string levelName = "Level" + std::to_string(level);
        // Read before reportAndClear sets the counter to zero; read after it, the first-run event
        // would carry 0 for every level.
        const int spins = store().getIntegerForKey(counterKey(SPINS_KEY, level), 0);
        reportAndClear(SPINS_KEY, level, levelName);
        if (firstReport) {
            AnalyticsHandler::postCustomEvent(FIRST_RUN_SPINS_KEY,
                                              {{levelName, std::to_string(spins)}});
        }
        reportAndClear(TIME_SPENT_KEY, level, levelName);
        reportAndClear(TOTAL_BET_KEY, level, levelName);
    }
    // Cleared after the loop, since firstReport must hold for all levels of this report.
    store().setBoolForKey(firstRunKey, false);
    store().flush();
    AnalyticsHandler::endGameAnalyticsSession();
}
