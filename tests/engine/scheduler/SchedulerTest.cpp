/*
 * Drives a Scheduler by hand with chosen frame times and records which callbacks run, how often
 * and in what order. No real time passes: each update() call is one frame, so results depend only
 * on the numbers passed in. Most frame lengths that must add up to an interval are binary
 * fractions such as 0.125, which floats sum exactly, so a timer due after 1 s fires on a known
 * frame. Work from another thread goes through the queue that the scheduler was built with, and
 * runs only when that queue is drained.
 */
#include "engine/scheduler/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/threading/MainThreadQueue.h"

namespace {

using engine::Scheduler;

class SchedulerTest : public testing::Test {
protected:
    // Runs whole frames. Comparing at half a frame keeps rounding in the sum from adding or losing
    // one: advance(1.875f, 0.125f) makes 15 updates.
    void advance(float seconds, float frame) {
        for (float t = 0.0f; t + frame / 2 < seconds; t += frame) {
            scheduler.update(frame);
        }
    }

    // Must be declared before the scheduler, which is constructed from it; members are initialized
    // in declaration order.
    engine::MainThreadQueue queue;
    Scheduler scheduler{queue};
    // Targets are identified by address, so the two must be separate objects; their equal values
    // don't matter.
    const int targetA = 0;
    const int targetB = 0;
    std::vector<std::string> calls;
};

TEST_F(SchedulerTest, IntervalFiresOncePerElapsedIntervalWhateverTheFrameRate) {
    int fast = 0, slow = 0;
    std::vector<float> slowDts;
    scheduler.schedule([&](float) { ++fast; }, &targetA, 1.0f, "fast");
    scheduler.schedule(
        [&](float dt) {
            ++slow;
            slowDts.push_back(dt);
        },
        &targetB, 1.0f, "slow");
    for (int i = 0; i < 80; ++i) {
        scheduler.update(0.0625f);  // 5 s at 16 frames per second for "fast"...
    }
    EXPECT_EQ(fast, 5);
    // ...and one frame of 3.5 s must catch up three times, each told one interval passed.
    scheduler.unschedule("fast", &targetA);
    // This timer also fired five times above, ending exactly on an interval, so the long frame
    // starts with nothing carried over: 3.5 s holds three intervals with 0.5 s left.
    slow = 0;
    slowDts.clear();
    scheduler.update(3.5f);
    EXPECT_EQ(slow, 3);
    EXPECT_EQ(slowDts, (std::vector<float>{1.0f, 1.0f, 1.0f}));
}

TEST_F(SchedulerTest, RepeatCountsExtraCallsAfterTheFirstAndDelayShiftsTheFirst) {
    std::vector<int> frames;
    int frame = 0;
    // First call after 0.5 s, then 2 more, every 0.25 s: at frames 4, 6, 8 of 0.125 s.
    scheduler.schedule([&](float) { frames.push_back(frame); }, &targetA, 0.25f, 2, 0.5f, "k");
    // The callback reads the loop variable by reference to record its frame. Running on to frame
    // 20 would expose a fourth call.
    for (frame = 1; frame <= 20; ++frame) {
        scheduler.update(0.125f);
    }
    EXPECT_EQ(frames, (std::vector<int>{4, 6, 8}));
    EXPECT_FALSE(scheduler.isScheduled("k", &targetA));
}

TEST_F(SchedulerTest, OnceRunsAfterItsDelayAndIsNoLongerScheduledInsideItsCall) {
    bool scheduledDuringCall = true;
    int runs = 0;
    scheduler.scheduleOnce(
        [&](float) {
            ++runs;
            // The flag starts as true, so finding it false proves that the callback ran and asked.
            scheduledDuringCall = scheduler.isScheduled("once", &targetA);
        },
        &targetA, 2.0f, "once");
    advance(1.875f, 0.125f);
    EXPECT_EQ(runs, 0);
    advance(1.0f, 0.125f);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(scheduledDuringCall);
}

TEST_F(SchedulerTest, EveryFrameCallbackGetsTheFrameTime) {
    std::vector<float> dts;
    scheduler.schedule([&](float dt) { dts.push_back(dt); }, &targetA, 0.0f, "frame");
    scheduler.update(0.016f);
    scheduler.update(0.033f);
    // Exact comparison works because the frame time is expected to arrive unchanged.
    EXPECT_EQ(dts, (std::vector<float>{0.016f, 0.033f}));
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenTimersInSchedulingOrder) {
    scheduler.schedule([&](float) { calls.push_back("timer1"); }, &targetA, 0.0f, "t1");
    scheduler.scheduleUpdate([&](float) { calls.push_back("update5"); }, &targetA, 5);
    scheduler.schedule([&](float) { calls.push_back("timer2"); }, &targetB, 0.0f, "t2");
    scheduler.scheduleUpdate([&](float) { calls.push_back("update-1"); }, &targetB, -1);
    scheduler.update(0.1f);
    // Lower priorities run first, and both update callbacks come before the timers although timer1
    // was scheduled before either of them.
    EXPECT_EQ(calls, (std::vector<std::string>{"update-1", "update5", "timer1", "timer2"}));
}

TEST_F(SchedulerTest, CallbackCanUnscheduleItselfAndOthersMidFrame) {
    int self = 0, other = 0;
    scheduler.schedule(
        [&](float) {
            ++self;
            scheduler.unschedule("self", &targetA);
            // Changes the set of timers while update() is still walking through it.
            scheduler.unschedule("other", &targetB);
        },
        &targetA, 0.0f, "self");
    scheduler.schedule([&](float) { ++other; }, &targetB, 0.0f, "other");
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(other, 0);  // removed before its turn in the same frame
    EXPECT_EQ(scheduler.getTimerCount(), 0u);
}

TEST_F(SchedulerTest, CallbackCanRescheduleItsOwnKeyWhichStartsNextFrame) {
    std::vector<std::string> seen;
    scheduler.scheduleOnce(
        [&](float) {
            seen.push_back("first");
            // Cancel and schedule again under the same key, as an early stop does.
            scheduler.unschedule("stop", &targetA);
            // The 0.1 s frame is far longer than the 0.001 s delay, so only the rule that a new
            // timer waits for the next frame keeps "second" out of this one.
            scheduler.scheduleOnce([&](float) { seen.push_back("second"); }, &targetA, 0.001f,
                                   "stop");
        },
        &targetA, 0.0f, "stop");
    scheduler.update(0.1f);
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(scheduler.isScheduled("stop", &targetA));
    scheduler.update(0.1f);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

TEST_F(SchedulerTest, SchedulingAKeyAgainReplacesItAndRestartsItsTiming) {
    int old = 0, replacement = 0;
    scheduler.schedule([&](float) { ++old; }, &targetA, 1.0f, "k");
    advance(0.75f, 0.125f);
    scheduler.schedule([&](float) { ++replacement; }, &targetA, 1.0f, "k");
    advance(0.875f, 0.125f);
    // 0.75 + 0.875 s have passed since the first schedule, more than the interval, but only 0.875
    // s since the second. Had the elapsed time been carried over, the replacement would have fired
    // by now.
    EXPECT_EQ(old + replacement, 0);
    advance(0.125f, 0.125f);
    EXPECT_EQ(old, 0);
    EXPECT_EQ(replacement, 1);
    EXPECT_EQ(scheduler.getTimerCount(), 1u);
}

TEST_F(SchedulerTest, PausedTargetKeepsItsTimingAndOtherTargetsRun) {
    int a = 0, b = 0;
    scheduler.schedule([&](float) { ++a; }, &targetA, 1.0f, "a");
    scheduler.schedule([&](float) { ++b; }, &targetB, 1.0f, "b");
    advance(0.5f, 0.125f);
    scheduler.pauseTarget(&targetA);
    advance(5.0f, 0.125f);
    EXPECT_EQ(a, 0);
    // 0.5 s before the pause and 5 s during it make 5.5 s, so five full intervals for the target
    // that kept running.
    EXPECT_EQ(b, 5);
    scheduler.resumeTarget(&targetA);
    advance(0.375f, 0.125f);
    EXPECT_EQ(a, 0);  // 0.5 + 0.375 s of its own time
    advance(0.125f, 0.125f);
    EXPECT_EQ(a, 1);
}

TEST_F(SchedulerTest, PauseStateBelongsToTheTargetBeforeAnythingIsScheduled) {
    int runs = 0;
    scheduler.pauseTarget(&targetA);
    // The new callback must take on the paused state its target already has.
    scheduler.scheduleUpdate([&](float) { ++runs; }, &targetA, 0);
    scheduler.update(0.1f);
    EXPECT_EQ(runs, 0);
    scheduler.resumeTarget(&targetA);
    scheduler.update(0.1f);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerTest, UnscheduleAllForTargetLeavesOtherTargets) {
    int a = 0, b = 0;
    scheduler.schedule([&](float) { ++a; }, &targetA, 0.0f, "x");
    scheduler.scheduleUpdate([&](float) { ++a; }, &targetA, 0);
    // Uses the same key as the other target, since keys are separate for each target.
    scheduler.schedule([&](float) { ++b; }, &targetB, 0.0f, "x");
    scheduler.unscheduleAllForTarget(&targetA);
    scheduler.update(0.1f);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(scheduler.isUpdateScheduled(&targetA));
}

TEST_F(SchedulerTest, UnscheduleAllFromInsideACallbackStopsTheRestOfTheFrame) {
    int later = 0;
    scheduler.scheduleUpdate([&](float) { scheduler.unscheduleAll(); }, &targetA, 0);
    scheduler.schedule([&](float) { ++later; }, &targetB, 0.0f, "later");
    // Updates run before timers, so everything is already cancelled when the turn of "later" would
    // come.
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(scheduler.getTimerCount(), 0u);
}

TEST_F(SchedulerTest, WorkPerformedFromAnotherThreadWaitsForTheMainThreadDrain) {
    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            scheduler.performFunctionInMainThread([&order, i] { order.push_back(i); });
        }
    });
    // Joining first makes sure all three functions are queued and that reading the vector here
    // can't race with the worker.
    worker.join();
    EXPECT_TRUE(order.empty());  // nothing runs on the worker
    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(SchedulerTest, TimeScaleStretchesEveryInterval) {
    int runs = 0;
    scheduler.setTimeScale(0.5f);
    scheduler.schedule([&](float) { ++runs; }, &targetA, 1.0f, "k");
    advance(1.875f, 0.125f);  // 0.9375 s of scheduler time
    EXPECT_EQ(runs, 0);
    // Brings the total to 2 s of frames, which at half speed is exactly the 1 s interval.
    advance(0.125f, 0.125f);
    EXPECT_EQ(runs, 1);
}

}  // namespace
