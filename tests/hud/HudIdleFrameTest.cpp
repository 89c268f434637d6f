#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/ui/Button.h"
#include "tests/hud/HudTestFixture.h"

// Counts allocations while `counting` is set, for the idle-frame check below. The sanitizers
// bring allocators of their own, so there the check is left to the plain builds.
#if !defined(__SANITIZE_ADDRESS__)
#define HUD_COUNTS_ALLOCATIONS 1
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

#ifdef HUD_COUNTS_ALLOCATIONS
void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
#endif

namespace {

TEST_F(HudTest, AnIdleBarAllocatesNothingFrameToFrame) {
#ifndef HUD_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are counted in the builds without sanitizers";
#endif
    // Settled after a bet change: the hint pulses, nothing else moves.
    screen.tapNode(hud->getBetMinusButton());
    screen.tapNode(hud->getBetPlusButton());
    screen.seconds(1.0f);
    allocations = 0;
    counting = true;
    screen.frames(120);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);

    // The count does see work: a new message line allocates.
    counting = true;
    hud->displayWinTexts("A LINE OF TEXT LONGER THAN A SHORT STRING HOLDS");
    counting = false;
    EXPECT_GT(allocations.load(), 0);
}

}  // namespace
