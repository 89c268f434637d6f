/*
 * Checks a queue that holds posted callables until drain runs them, first posted first, and
 * returns how many it ran.
 */
#include "engine/threading/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(MainThreadQueue, RunsWorkFromOtherThreadsInPostingOrderOnDrain) {
    engine::MainThreadQueue queue;
    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            queue.post([&order, i] { order.push_back(i); });
        }
    });
    // Joining first means the worker is finished, so order can be read here without a lock.
    worker.join();
    EXPECT_TRUE(order.empty());  // nothing runs before the main thread drains
    EXPECT_EQ(queue.drain(), 100u);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[i], i);
    }
}

TEST(MainThreadQueue, WorkPostedWhileDrainingRunsOnTheNextDrain) {
    engine::MainThreadQueue queue;
    int runs = 0;
    queue.post([&] {
        ++runs;
        queue.post([&] { ++runs; });
    });
    // Only work already queued is run, so a task that reposts itself cannot trap drain in a loop.
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue.pending(), 1u);
    queue.drain();
    EXPECT_EQ(runs, 2);
}
