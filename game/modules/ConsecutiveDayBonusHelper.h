#pragma once

#include <cstdint>

// The streak as it is kept in the key/value store.
class ConsecutiveDayBonusHelper {
public:
    static constexpr const char* DAY_KEY = "ConsecutiveDayBonusDayKey";
    static constexpr const char* LOGIN_TIME_KEY = "ConsecutiveDayBonusLoginTimeKey";

    // Stores the current time and `day` (the days collected in the streak) and flushes.
    static void saveLoginTime(int day);
    // Days collected in the current streak, 0 to 7. A stored value outside that range or not
    // a number is reported and reads as 0, so the streak restarts instead of breaking the day
    // index.
    static int getStoredDay();
    // Time of the last collection, 0 when never (or when the stored value is broken).
    static std::int64_t getStoredLoginTime();
};
