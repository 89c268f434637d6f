// Coin amounts of wins saturate instead of overflowing, and are unchanged where they fit.
#include <climits>

#include <gtest/gtest.h>

#include "game/outcome/CoinArithmetic.h"
#include "game/outcome/GameOutcomeStorage.h"

namespace {

TEST(CoinArithmetic, WinCoinsSaturateAndOrdinaryOnesAreExact) {
    struct Case {
        long long credits;
        long long bet;
        long long coins;
    };
    const Case cases[] = {
        {25, 10000, 25000},
        {7, 15, 10},  // tenths truncated
        {-7, 15, -10},
        {640'000'000'000LL, 2'000'000'000LL, LLONG_MAX},  // 64 reels of x1000 multipliers
        {LLONG_MAX, LLONG_MAX, LLONG_MAX},
        {LLONG_MIN, 10, LLONG_MIN},
        {-LLONG_MAX, LLONG_MAX, LLONG_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.credits);
        EXPECT_EQ(coins::forCredits(c.credits, c.bet), c.coins);
        EXPECT_EQ(GameOutcomeStorage::coinsForCredits(c.credits, c.bet), c.coins);
    }
    EXPECT_EQ(coins::add(LLONG_MAX - 1, 5), LLONG_MAX);
    EXPECT_EQ(coins::add(LLONG_MIN + 1, -5), LLONG_MIN);
    EXPECT_EQ(coins::add(40, 2), 42);
}

}  // namespace
