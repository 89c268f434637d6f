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
    if (m_count == 0 || !(total > 0.0) || !std::isfinite(total)) {
        return;  // indexFor falls back to the plain search
    }
    const std::size_t buckets = std::min(kMaxBuckets, std::bit_ceil(4 * m_count));
    m_bucketScale = static_cast<double>(buckets) / total;
    m_guideStart.resize(buckets);
    // A number r that lands in bucket j satisfies r * scale >= j up to one rounding, so r is
    // above j / scale shrunk by far more than any rounding: no answer lies below the count
    // of sums not above that edge. Starting there, stepping forward finds the exact answer.
    for (std::size_t j = 0; j < buckets; ++j) {
        const double edge = static_cast<double>(j) / m_bucketScale * (1.0 - 1e-9);
        const auto above = std::upper_bound(m_sums.begin(), m_sums.end() - 1, edge);
        m_guideStart[j] = static_cast<std::uint32_t>(above - m_sums.begin());
    }
}

std::size_t CumulativeWeights::searchWithoutGuide(double r) const {
    return static_cast<std::size_t>(std::upper_bound(m_sums.begin(), m_sums.end() - 1, r) -
                                    m_sums.begin());
}
