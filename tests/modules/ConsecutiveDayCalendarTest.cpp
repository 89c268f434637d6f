/*
 * Checks the date arithmetic behind the daily bonus, which has no state and takes every time as an
 * argument. The streak follows UTC calendar dates, while the remaining time counts 24 hours from
 * the collection, so the two can disagree near midnight.
 */
#include "game/modules/ConsecutiveDayCalendar.h"

#include <gtest/gtest.h>

namespace {

// 2025-12-23 00:00:00 UTC.
constexpr std::int64_t MIDNIGHT = 1766448000;
constexpr std::int64_t MINUTE = 60;
constexpr std::int64_t HOUR = 3600;
constexpr std::int64_t DAY = 86400;

struct DayIndexCase {
    // Printed on failure. GoogleTest allows no spaces or punctuation in the names of parameterized
    // tests, so the suite itself uses case0, case1 and so on.
    const char* name;
    int storedDay;
    std::int64_t lastCollection;
    std::int64_t now;
    int expected;
};

class DayIndexTest : public ::testing::TestWithParam<DayIndexCase> {};

TEST_P(DayIndexTest, FollowsUtcCalendarDays) {
    const auto& c = GetParam();
    EXPECT_EQ(modules::consecutiveDayIndex(c.storedDay, c.lastCollection, c.now), c.expected)
        << c.name;
}

// Elapsed time alone would get these wrong: 86399 seconds within one date give -1, 172680 seconds
// across one midnight continue the streak, and 86460 seconds across two midnights break it.
INSTANTIATE_TEST_SUITE_P(
    Calendar, DayIndexTest,
    ::testing::Values(
        DayIndexCase{"first use", 0, 0, MIDNIGHT + HOUR, 0},
        DayIndexCase{"23:59 then 00:01 next day", 3, MIDNIGHT - MINUTE, MIDNIGHT + MINUTE, 3},
        DayIndexCase{"00:00 then 23:59 same day", 3, MIDNIGHT, MIDNIGHT + DAY - 1, -1},
        DayIndexCase{"00:01 then 23:59 next day, under 48 h", 2, MIDNIGHT + MINUTE,
                     MIDNIGHT + 2 * DAY - MINUTE, 2},
        DayIndexCase{"23:59 then 00:00 two days later: a day missed", 4, MIDNIGHT - MINUTE,
                     MIDNIGHT + DAY, 0},
        DayIndexCase{"seventh day collected yesterday", 7, MIDNIGHT + HOUR, MIDNIGHT + DAY + HOUR,
                     0},
        DayIndexCase{"sixth day collected yesterday", 6, MIDNIGHT + HOUR, MIDNIGHT + DAY + HOUR, 6},
        DayIndexCase{"clock set before the last collection", 2, MIDNIGHT + 5 * DAY,
                     MIDNIGHT + 2 * DAY, -1},
        DayIndexCase{"clock one second before the last collection, next day", 2,
                     MIDNIGHT + DAY - MINUTE, MIDNIGHT + DAY - MINUTE - 1, -1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ConsecutiveDayCalendar, RemainingTimeCountsTwentyFourHoursFromTheCollection) {
    EXPECT_DOUBLE_EQ(modules::remainingBonusSeconds(MIDNIGHT, MIDNIGHT + HOUR),
                     static_cast<double>(23 * HOUR));
    // Past the 24 hours the result goes negative instead of stopping at 0.
    EXPECT_LT(modules::remainingBonusSeconds(MIDNIGHT, MIDNIGHT + DAY + 1), 0);
}

TEST(ConsecutiveDayCalendar, CompletedCycleIsExpectedAsTheFirstDay) {
    EXPECT_EQ(modules::expectedBonusDay(7), 0);
    EXPECT_EQ(modules::expectedBonusDay(3), 3);
}

TEST(ConsecutiveDayCalendar, TimesBeforeTheEpochFallOnTheirOwnDate) {
    // Plain integer division rounds toward zero and would put -1 on day 0; the day number has to
    // round down.
    EXPECT_EQ(modules::utcDayNumber(-1), -1);
    EXPECT_EQ(modules::utcDayNumber(0), 0);
    EXPECT_EQ(modules::utcDayNumber(DAY - 1), 0);
}

}  // namespace
