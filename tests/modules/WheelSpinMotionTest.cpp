/*
 * Runs the prize wheel without drawing it. The tests check the mapping between rest angles and
 * prize indices, step a motion from start to rest, and compare the index a plan promises with the
 * one runWheelSpin reaches when it plays that plan out. The last tests cover the counter that adds
 * up the two bonuses. The random generators have fixed seeds, so a statistical limit does not pass
 * on one run and fail on the next.
 */
#include "game/modules/WheelSpinMotion.h"

#include "game/modules/WheelScoreCounter.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using modules::WHEEL_SEGMENTS;

// Adds the squared gap divided by the expected count for each bin: 330 hits where 300 are expected
// add 900 / 300 = 3. `expected` must be at least as long as `observed` and hold no zero, since
// each entry is a divisor.
double chiSquared(const std::vector<int>& observed, const std::vector<double>& expected) {
    double sum = 0;
    for (std::size_t i = 0; i < observed.size(); ++i) {
        const double d = observed[i] - expected[i];
        sum += d * d / expected[i];
    }
    return sum;
}

TEST(WheelSpinMotion, StopPositionsPayTheTableFromTheLastEntryUp) {
    // The table runs against the angle: 22 degrees on, from 11 to 33, the index drops from 15 to
    // 14, and the stop at 11 + 15 * 22 = 341 has index 0.
    EXPECT_EQ(modules::wheelPrizeIndexAt(11), 15);
    EXPECT_EQ(modules::WHEEL_SEGMENT_PRIZES[15], 25000);
    EXPECT_EQ(modules::wheelPrizeIndexAt(341), 0);
    EXPECT_EQ(modules::WHEEL_SEGMENT_PRIZES[0], 500000);
    EXPECT_EQ(modules::wheelPrizeIndexAt(33), 14);
    // An angle has to hit a stop exactly: halfway points such as 22 and 44 give -1, and so does
    // 12, one degree past a stop.
    for (int m : {0, 22, 44, 12, 359, 360, -11}) {
        EXPECT_EQ(modules::wheelPrizeIndexAt(m), -1) << m;
    }
    // The two mappings must be inverses over the whole table, or a position computed for one prize
    // would read back as another.
    for (int index = 0; index < WHEEL_SEGMENTS; ++index) {
        EXPECT_EQ(modules::wheelPrizeIndexAt(modules::wheelStopPositionOf(index)), index);
    }
}

TEST(WheelSpinMotion, TurnsAtTopSpeedClicksAndRestsExactlyOnAStopPosition) {
    modules::WheelSpinMotion motion(0);
    int clicks = 0;
    int steps = 0;
    float topSpeed = 0;
    float lastClickRotation = 0;
    // The cap of 2000 steps turns a wheel that never rests into a failure at ASSERT_TRUE instead
    // of an endless loop.
    for (; steps < 2000 && !motion.isStopped(); ++steps) {
        if (steps == modules::wheelStepsIn(5)) {
            motion.requestStop();
        }
        const auto result = motion.step();
        topSpeed = std::max(topSpeed, motion.getSpeed());
        if (result.click) {
            // The rotation must keep growing past a full turn, or the gap between two clicks would
            // go negative. The first click is measured from the start rotation of 0.
            EXPECT_GT(motion.getRotation() - lastClickRotation, 22.0f);
            lastClickRotation = motion.getRotation();
            ++clicks;
        }
    }
    ASSERT_TRUE(motion.isStopped());
    EXPECT_FLOAT_EQ(topSpeed, 15.0f);
    EXPECT_GT(clicks, 100);
    // The cast drops any fraction, so comparing the result with the float proves that the wheel
    // rests on a whole degree. Without that check a near miss could be rounded onto a stop.
    const int rest = static_cast<int>(motion.getRotation());
    EXPECT_EQ(static_cast<float>(rest), motion.getRotation());
    EXPECT_EQ(modules::wheelPrizeIndexAt(rest), motion.getPrizeIndex());
    EXPECT_TRUE(motion.step().stopped) << "stays at rest";
}

TEST(WheelSpinMotion, EveryPlannedSpinComesToRestOnItsSegment) {
    std::mt19937 random(7);
    for (int target = 0; target < WHEEL_SEGMENTS; ++target) {
        std::vector<double> weights(WHEEL_SEGMENTS, 0.0);
        // A single non-zero weight fixes the segment and leaves the rest of the plan to chance.
        weights[static_cast<std::size_t>(target)] = 1.0;
        std::set<int> durations;
        // Goes on until five different running times have come up. With fair draws, the chance
        // that a given one is still missing after 60 spins is 0.8^60, under two in a million.
        for (int spin = 0; spin < 60 && durations.size() < 5; ++spin) {
            const auto plan = modules::planWheelSpin(random, weights);
            durations.insert(plan.spinSeconds);
            ASSERT_EQ(plan.prizeIndex, target);
            ASSERT_EQ(modules::runWheelSpin(plan), target)
                << "target " << target << " after " << plan.spinSeconds << " s from "
                << plan.startRotation;
        }
        EXPECT_EQ(durations.size(), 5u);
    }
}

TEST(WheelSpinMotion, SegmentsAndRunningTimesAreDrawnFairly) {
    std::mt19937 random(20251223);
    constexpr int SPINS = 4800;
    std::vector<int> segments(WHEEL_SEGMENTS, 0);
    std::vector<int> durations(5, 0);
    for (int spin = 0; spin < SPINS; ++spin) {
        const auto plan = modules::planWheelSpin(random);
        ++segments[static_cast<std::size_t>(plan.prizeIndex)];
        // Running times are 5 to 9 seconds, which gives slots 0 to 4; any other time would index
        // outside the vector.
        ++durations[static_cast<std::size_t>(plan.spinSeconds - 5)];
    }
    // 99.9% points of chi-squared with 15 and 4 degrees of freedom.
    EXPECT_LT(chiSquared(segments, std::vector<double>(WHEEL_SEGMENTS, SPINS / 16.0)), 37.70);
    // The total is fixed, so the degrees of freedom are one less than the bins. Expected counts
    // are 4800 / 16 = 300 a segment and 4800 / 5 = 960 a running time.
    EXPECT_LT(chiSquared(durations, std::vector<double>(5, SPINS / 5.0)), 18.47);
}

TEST(WheelSpinMotion, WeightsSetEachSegmentsShare) {
    std::vector<double> weights(WHEEL_SEGMENTS, 1.0);
    weights[0] = 0.0;  // the jackpot never
    weights[1] = 4.0;
    std::mt19937 random(99);
    constexpr int SPINS = 3800;
    std::vector<int> segments(WHEEL_SEGMENTS, 0);
    for (int spin = 0; spin < SPINS; ++spin) {
        ++segments[static_cast<std::size_t>(modules::planWheelSpin(random, weights).prizeIndex)];
    }
    EXPECT_EQ(segments[0], 0);
    // Segment 0 is checked on its own above and left out here, because its expected count of zero
    // would be a divisor.
    std::vector<int> observed(segments.begin() + 1, segments.end());
    std::vector<double> expected(WHEEL_SEGMENTS - 1, SPINS / 19.0);
    expected[0] = 4 * SPINS / 19.0;
    EXPECT_LT(chiSquared(observed, expected), 36.12);  // 99.9% point, 14 degrees of freedom

    // Unusable weights fall back to equal shares instead of failing the spin.
    for (const auto& broken : {std::vector<double>{1.0, 2.0}, std::vector<double>(16, 0.0),
                               std::vector<double>(16, -1.0)}) {
        // The three lists fail in different ways: too few entries, a total of zero, and negative
        // shares.
        const auto plan = modules::planWheelSpin(random, broken);
        EXPECT_GE(plan.prizeIndex, 0);
        EXPECT_EQ(modules::runWheelSpin(plan), plan.prizeIndex);
    }
}

}  // namespace

namespace {

TEST(WheelScoreCounter, CountsBothBonusesUpToTheGrandTotal) {
    WheelScoreCounter counter(25000, 10000);
    int ticks = 0;
    int previousGrand = 0;
    // tick() returns false on the very call that reaches the totals, so the body runs once less
    // than there are ticks; hence `ticks + 1` below.
    while (counter.tick()) {
        ++ticks;
        // The grand total has to rise even after one bonus is complete. Past tick 29 just the
        // level counter moves: 30 * 333 = 9990, and tick 31 adds the last 10.
        EXPECT_GT(counter.getGrandShown(), previousGrand);
        EXPECT_LE(counter.getSpinShown(), 25000);
        EXPECT_LE(counter.getLevelShown(), 10000);
        previousGrand = counter.getGrandShown();
        ASSERT_LT(ticks, 1000);
    }
    EXPECT_EQ(counter.getSpinShown(), 25000);
    EXPECT_EQ(counter.getLevelShown(), 10000);
    EXPECT_EQ(counter.getGrandShown(), 35000);
    // The spin counter rises 35000 / 40 = 875 a tick (29 ticks to 25000), the level counter
    // 10000 / 30 = 333 a tick: it takes the longer, 31 ticks.
    EXPECT_EQ(ticks + 1, 31);
    EXPECT_FALSE(counter.tick());
}

TEST(WheelScoreCounter, TinyOrZeroAmountsStillFinish) {
    // Integer division of 7 or 3 by 30 or 40 gives 0, so a counter without a minimum step would
    // never arrive. The cap of 100 ticks ends such a loop.
    for (const auto& [prize, level] : std::vector<std::pair<int, int>>{{0, 0}, {7, 0}, {0, 3}}) {
        WheelScoreCounter counter(prize, level);
        int ticks = 0;
        while (counter.tick() && ticks < 100) {
            ++ticks;
        }
        EXPECT_TRUE(counter.isFinished()) << prize << " + " << level;
        EXPECT_EQ(counter.getGrandShown(), prize + level);
    }
}

}  // namespace
