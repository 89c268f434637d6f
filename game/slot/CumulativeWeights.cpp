#include "game/slot/CumulativeWeights.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {
constexpr std::size_t kMaxBuckets = 4096;
}

void CumulativeWeights::build(const std::vector<std::pair<int, float>>& weights, double total) {
    m_count = weights.size();
    m_total = total;
    m_sums.clear();
    m_sums.reserve(m_count + 1);
    double runningSum = 0.0;
    for (const auto& weight : weights) {
        runningSum += weight.second;
        m_sums.push_back(runningSum);
    }
    m_sums.push_back(std::numeric_limits<double>::infinity());

    m_guideStart.clear();
    m_bucketScale = 0.0;
    // The guide needs rising sums; a negative weight (a teaser multiplier below zero) or an
    // unusable total leaves the plain walk.
    const bool rising = std::all_of(weights.begin(), weights.end(),
                                    [](const auto& weight) { return weight.second >= 0.0f; });
    if (m_count == 0 || !rising || !(total > 0.0) || !std::isfinite(total)) {
        return;
    }
    const std::size_t buckets = std::min(kMaxBuckets, std::bit_ceil(4 * m_count));
    m_bucketScale = static_cast<double>(buckets) / total;
    // One entry more than buckets: r equal to the total may round into bucket `buckets`.
    m_guideStart.resize(buckets + 1);
    // A number r that lands in bucket j satisfies r * scale >= j up to one rounding, so r is
    // above j / scale shrunk by far more than any rounding: no answer lies below the count
    // of sums not above that edge. Starting there, stepping forward finds the exact answer.
    // Edges rise with j, so one forward walk over the sums serves every bucket (a mode
    // change rebuilds three of these tables).
    std::size_t above = 0;
    for (std::size_t j = 0; j <= buckets; ++j) {
        const double edge = static_cast<double>(j) / m_bucketScale * (1.0 - 1e-9);
        while (above < m_count && !(edge < m_sums[above])) {
            ++above;
        }
        m_guideStart[j] = static_cast<std::uint32_t>(above);
    }
}

std::size_t CumulativeWeights::walk(double r) const {
    for (std::size_t i = 0; i < m_count; ++i) {
        if (m_sums[i] > r) {
            return i;
        }
    }
    return m_count;
}
