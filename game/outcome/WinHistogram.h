#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

struct WinResult {
    long long win = 0;  // coins
    long long bet = 0;  // 0 for spins that cost nothing (free spins, bonus games)

    friend bool operator==(const WinResult&, const WinResult&) = default;
};

// Every win result of a run as value -> count: memory grows with the number of distinct
// results, not with the number of spins, and two histograms merge exactly.
class WinHistogram {
public:
    void add(const WinResult& result, long long count = 1) { m_counts[result] += count; }
    void merge(const WinHistogram& other);
    void clear() { m_counts.clear(); }
    bool empty() const { return m_counts.empty(); }
    std::size_t distinctResults() const { return m_counts.size(); }

    // Wins with their counts, ascending (results with different bets but the same win merge).
    std::vector<std::pair<long long, long long>> sortedWins() const;
    // Win-per-bet ratios (win / bet as double) of the results that had a bet, ascending.
    std::vector<std::pair<double, long long>> sortedRatios() const;

private:
    struct Hash {
        std::size_t operator()(const WinResult& r) const {
            const auto a = static_cast<std::uint64_t>(r.win);
            const auto b = static_cast<std::uint64_t>(r.bet);
            return static_cast<std::size_t>((a * 0x9e3779b97f4a7c15ULL) ^ (b + (a >> 17)));
        }
    };
    std::unordered_map<WinResult, long long, Hash> m_counts;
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
        const double square = deviation * deviation;
        for (long long i = 0; i < count; ++i) {
            sum += square;
        }
    }
    return sum;
}

}  // namespace histogram
