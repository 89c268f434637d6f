/*
 * Decides by UTC date, not by elapsed hours, which day of the streak is due; only the remaining
 * time counts a full 24 hours.
 */
#include "game/modules/ConsecutiveDayCalendar.h"

namespace modules {

std::int64_t utcDayNumber(std::int64_t time) {
    // Floor division, so a time before the epoch still falls on its own date.
    std::int64_t day = time / SECONDS_PER_DAY;
    // Division rounds toward zero: time -1 gives day 0 with remainder -1, corrected to day -1.
    if (time % SECONDS_PER_DAY < 0) {
        --day;
    }
    return day;
}

int consecutiveDayIndex(int storedDay, std::int64_t lastCollection, std::int64_t now) {
    if (lastCollection > now) {
        return -1;
    }
    const std::int64_t today = utcDayNumber(now);
    const std::int64_t lastDay = utcDayNumber(lastCollection);
    if (today == lastDay) {
        return -1;
    }
    if (today == lastDay + 1) {
        // The count of collected days is also the next index: 3 collected gives index 3, day 4.
        return storedDay >= 7 ? 0 : storedDay;
    }
    return 0;
}

double remainingBonusSeconds(std::int64_t lastCollection, std::int64_t now) {
    return static_cast<double>(lastCollection + SECONDS_PER_DAY - now);
}

int expectedBonusDay(int storedDay) {
    return storedDay == 7 ? 0 : storedDay;
}

}  // namespace modules
