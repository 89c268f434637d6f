/*
 * Requires addRepeatedly() to return exactly the double that a loop of single additions returns,
 * rounding included. A plain sum + count * value is no substitute, because the loop rounds after
 * every step. Hand-picked cases cover ties, binade borders and extreme values, and a random run
 * then chains many results.
 */
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "game/outcome/RepeatedSum.h"

namespace {

double addOneByOne(double sum, double value, long long count) {
    for (long long i = 0; i < count; ++i) {
        sum += value;
    }
    return sum;
}

struct Case {
    const char* name;
    double sum;
    double value;
    long long count;
};

// Exactly half a unit in the last place of `sum`'s binade above a whole number of units.
double halfwayStep(double sum, double wholeUnits) {
    // A double has 52 fraction bits, so the unit is 2 to the power of the exponent minus 52. For
    // 1e16 the exponent is 53 and the unit 2, so zero whole units give a step of 1.
    const double unit = std::ldexp(1.0, std::ilogb(sum) - 52);
    return (wholeUnits + 0.5) * unit;
}

// Ties go to the even neighbour, so the starting parity matters: 1e16 + 2 plus 1 rounds up to 1e16
// + 4, and further additions of 1 then change nothing. Just over half a unit instead gains a full
// 2 each time. Past 2.0 the unit doubles, which turns a step of 3 * DBL_EPSILON into one and a
// half units.
TEST(RepeatedSum, EqualsAddingOneAtATime) {
    const Case cases[] = {
        {"from zero", 0.0, 0.1, 1000000},
        {"squares of a win spread", 0.0, 12345.678 * 12345.678, 300000},
        {"crosses many binades", 1.0, 3.0, 2000000},
        {"value much smaller than the sum", 1e15, 0.3, 1000000},
        {"value rounding away entirely", 1e17, 1.0, 100000},
        {"value just over half a unit", 1e16, 1.0000001, 100000},
        {"tie: half a unit", 1e16 + 2.0, halfwayStep(1e16 + 2.0, 0.0), 10001},
        {"tie: a unit and a half", 3e15, halfwayStep(3e15, 1.0), 20001},
        {"tie with an odd start", std::nextafter(4e15, 5e15), halfwayStep(4e15, 3.0), 30001},
        {"near the top of a binade", std::nextafter(2.0, 0.0), DBL_EPSILON / 3.0, 100000},
        {"whole units across the top of a binade", 2.0 - 1000 * DBL_EPSILON, 3 * DBL_EPSILON, 1000},
        {"one unit up to the top", 2.0 - 100 * DBL_EPSILON, DBL_EPSILON, 300},
        {"units and a fraction across the top", 2.0 - 999 * DBL_EPSILON, 2.6 * DBL_EPSILON, 1000},
        {"value as large as the sum", 1024.0, 1024.0, 1000},
        {"value larger than the sum", 1.0, 1e10, 1000},
        {"subnormal start", 4.9e-324, 1e-310, 100000},
        {"zero value", 5.0, 0.0, 1000},
        {"negative sum", -1e6, 0.7, 200000},
        {"one addition", 2.5, 0.1, 1},
        {"no additions", 2.5, 0.1, 0},
        {"infinite value", 1.0, INFINITY, 3},
        {"huge sum", 1e300, 1e284, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double expected = addOneByOne(c.sum, c.value, c.count);
        const double actual = addRepeatedly(c.sum, c.value, c.count);
        // Bit for bit, not merely close.
        EXPECT_TRUE(actual == expected || (std::isnan(actual) && std::isnan(expected)))
            << std::hexfloat << actual << " != " << expected;
    }
}

TEST(RepeatedSum, EqualsAddingOneAtATimeOverAHistogramOfSquares) {
    std::mt19937_64 generator(17);
    std::uniform_real_distribution<double> ratio(0.0, 40.0);
    std::geometric_distribution<long long> count(0.0002);
    double jumped = 0.0;
    double looped = 0.0;
    for (int i = 0; i < 400; ++i) {
        const double deviation = ratio(generator) - 2.37;
        const double square = deviation * deviation;
        // The added one rules out a count of zero; the counts average about 5000.
        const long long n = count(generator) + 1;
        jumped = addRepeatedly(jumped, square, n);
        looped = addOneByOne(looped, square, n);
        // Both sums feed into the next round, so the test stops at the first difference, before it
        // spreads.
        ASSERT_EQ(jumped, looped) << "after " << i + 1 << " values";
    }
}

}  // namespace
