#pragma once

#include <cstdint>

// The streak's calendar: days are UTC dates, times whole seconds since the epoch.
namespace modules {

constexpr std::int64_t SECONDS_PER_DAY = 86400;

// Days since the epoch of the UTC date of `time`.
std::int64_t utcDayNumber(std::int64_t time);

// -1 when nothing can be collected at `now` (already collected today, or the clock is before
// the last collection); otherwise the index 0 to 6 of the day to collect. `storedDay` is the
// streak's day count (0 to 7), `lastCollection` the time of the last collection (0: never).
int consecutiveDayIndex(int storedDay, std::int64_t lastCollection, std::int64_t now);

// Seconds from `now` until 24 hours after the last collection; negative once passed.
double remainingBonusSeconds(std::int64_t lastCollection, std::int64_t now);

// The stored day count with a completed cycle (7) read as 0.
int expectedBonusDay(int storedDay);

}  // namespace modules
