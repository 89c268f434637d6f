#pragma once

#include <string>

namespace engine {
class KeyValueStore;
}

// Per-level usage counters (spins, seconds played, coins bet) kept in the key/value store
// between launches as "Spins_<n>", "TimeSpent_<n>" and "TotalBet_<n>", and reported as
// analytics custom events when the application goes to the background. Main thread only.
class PlayerActionsManager {
public:
    static constexpr const char* SPINS_KEY = "Spins";
    static constexpr const char* TIME_SPENT_KEY = "TimeSpent";
    static constexpr const char* TOTAL_BET_KEY = "TotalBet";
    static constexpr const char* FIRST_RUN_SPINS_KEY = "FirstRunNoOfSpins";
    static constexpr const char* APP_VERSION_KEY = "APP_VERSION";
    static constexpr const char* LOAD_TIME_EVENT = "LoadTime";

    // The store the counters live in (not owned; must outlive its use). Null, the default,
    // means the process-wide store.
    static void setKeyValueStore(engine::KeyValueStore* store);

    // Counters hold at the largest int instead of wrapping; negative amounts and levels are
    // ignored (a clock set back must not take time off a level).
    static void addToUserSpinCount(int level);
    static void addToBetAmount(int bet, int level);
    static void addToTimeSpentInLevel(int seconds, int level);

    static void logLoadingTime(float seconds);
    // Posts every non-zero counter of the catalogue's levels and clears it; on the first report
    // of this application version also the spin counts of every level, zeros included. Ends
    // the analytics session.
    static void logUserActions();

    // "Spins_3" for (SPINS_KEY, 3).
    static std::string counterKey(const char* counter, int level);

private:
    static void addTo(const char* counter, int level, int amount);
};
