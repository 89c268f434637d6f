/*
 * Checks the digit grouping of formatWithCommas for signed, unsigned and floating input.
 */
#include "game/app/TextUtils.h"

#include <climits>

#include <gtest/gtest.h>

TEST(TextUtils, GroupsIntegerDigitsInThrees) {
    struct Case {
        long long value;
        const char* text;
    };
    // LLONG_MIN has no positive counterpart in long long, so negating before grouping would
    // overflow.
    for (const Case& c :
         {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{-1500, "-1,500"},
          Case{1234567, "1,234,567"}, Case{LLONG_MIN, "-9,223,372,036,854,775,808"}}) {
        EXPECT_EQ(TextUtils::formatWithCommas(c.value, -1), c.text) << c.value;
    }
    EXPECT_EQ(TextUtils::formatWithCommas(1234567, -1), "1,234,567");
    EXPECT_EQ(TextUtils::formatWithCommas(4000000000u, -1), "4,000,000,000");
}

TEST(TextUtils, FloatingValuesAreFixedWithTheGivenPrecision) {
    EXPECT_EQ(TextUtils::formatWithCommas(1234.5, 2), "1,234.50");
    // 1234.5 lies exactly halfway; the tie goes to the even 1,234.
    EXPECT_EQ(TextUtils::formatWithCommas(1234.5f, 0), "1,234");
    EXPECT_EQ(TextUtils::formatWithCommas(0.25, -1), "0.250000");
}
