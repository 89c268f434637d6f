#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "game/outcome/RepeatedSum.h"

struct WinResult {
    long long win = 0;  // coins
    long long bet = 0;  // 0 for spins that cost nothing (free spins, bonus games)

    friend bool operator==(const WinResult&, const WinResult&) = default;
};

// Every win result of a run as value -> count: memory grows with the number of distinct
// results, not with the number of spins, and two histograms merge exactly.
//
// Every winning spin is booked here, so the counts sit in one flat open-addressing table
// (linear probing, at most half full): a run has a few hundred distinct results that stay in
// the cache, and an add is a multiply, a mask and usually one compare, where a node-based map
// paid a division and a pointer chase per spin.
class WinHistogram {
public:
    // Counts are positive; other counts are ignored.
    void add(const WinResult& result, long long count = 1);
    void merge(const WinHistogram& other);
    void clear();
    bool empty() const { return m_used == 0; }
    std::size_t distinctResults() const { return m_used; }

    // Wins with their counts, ascending (results with different bets but the same win merge).
    std::vector<std::pair<long long, long long>> sortedWins() const;
    // Calls f(win, bet, count) for every distinct result, in no particular order.
    template <typename F>
    void forEachResult(F f) const {
        for (const Slot& slot : m_slots) {
            if (slot.count != 0) {
                f(slot.win, slot.bet, slot.count);
            }
        }
    }
    // Win-per-bet ratios (win / bet as double) of the results that had a bet, ascending.
    std::vector<std::pair<double, long long>> sortedRatios() const;

private:
    struct Slot {
        long long win = 0;
        long long bet = 0;
        long long count = 0;  // 0: empty (a result is only kept once it has been counted)
    };
    std::size_t slotOf(const WinResult& result) const;
    void grow();

    std::vector<Slot> m_slots;  // 2^(64 - m_shift) slots, or none yet
    std::size_t m_used = 0;
    std::size_t m_mask = static_cast<std::size_t>(-1);  // slots - 1; "-1" before the first add
    int m_shift = 64;
};

// Order statistics of a sorted histogram, equal to those of the sorted vector it stands for.
namespace histogram {

// The element at `index` (0-based) of the expanded sorted sequence.
template <typename V>
V elementAt(const std::vector<std::pair<V, long long>>& sorted, long long index) {
    for (const auto& [value, count] : sorted) {
        if (index < count) {
            return value;
        }
        index -= count;
    }
    return sorted.empty() ? V{} : sorted.back().first;
}

// Sum of (x - mean)^2 over the expanded sequence, added one element at a time in ascending
// order: bit for bit what summing the sorted vector gives.
template <typename V>
double sumOfSquaredDeviations(const std::vector<std::pair<V, long long>>& sorted, double mean) {
    double sum = 0.0;
    for (const auto& [value, count] : sorted) {
        const double deviation = static_cast<double>(value) - mean;
        sum = addRepeatedly(sum, deviation * deviation, count);
    }
    return sum;
}

}  // namespace histogram
