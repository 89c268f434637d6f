#pragma once

#include <climits>

// Coin sums that saturate at the 64-bit limits instead of overflowing: a level within its
// bounds can still pay 100,000 winlines at once at a large bet.
namespace coins {

__extension__ typedef __int128 WideCoins;  // a GCC and Clang type; pedantic mode would warn

// Reward units (tenths of the bet) times the bet, tenths truncated.
inline long long forCredits(long long credits, long long bet) {
    const WideCoins coins = static_cast<WideCoins>(credits) * bet / 10;
    if (coins > LLONG_MAX) {
        return LLONG_MAX;
    }
    return coins < LLONG_MIN ? LLONG_MIN : static_cast<long long>(coins);
}

inline long long add(long long a, long long b) {
    long long sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? LLONG_MAX : LLONG_MIN;
    }
    return sum;
}

}  // namespace coins
