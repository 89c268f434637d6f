#include "game/slot/CumulativeWeights.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {
constexpr std::size_t kMaxBuckets = 4096;
}

void CumulativeWeights::build(const std::vector<std::pair<int, float>>& weights, double total,
                              bool wordGuide) {
    m_wordLimits.clear();
    m_wordGuide.clear();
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
    if (wordGuide && !buildWordGuide()) {
        m_wordLimits.clear();
        m_wordGuide.clear();
    }
}

bool CumulativeWeights::buildWordGuide() {
    constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
    // r as the draw makes it from the word pair `words` (second word in the high half).
    const auto rOf = [this](std::uint64_t words) {
        return 0.0 + (m_total - 0.0) *
                         RandomNumberGenerator::fractionOf(words & 0xffffffffu, words >> 32);
    };
    m_wordLimits.reserve(m_count + 1);
    for (std::size_t i = 0; i < m_count; ++i) {
        const double sum = m_sums[i];
        if (!(rOf(kAllOnes) >= sum)) {
            m_wordLimits.push_back(kAllOnes);  // every r lies below this sum
            continue;
        }
        if (rOf(0) >= sum) {
            return false;  // no r lies below it (a leading zero weight): keep the plain guide
        }
        // rOf(below) < sum <= rOf(atOrAbove): narrow to neighbours.
        std::uint64_t below = 0;
        std::uint64_t atOrAbove = kAllOnes;
        while (atOrAbove - below > 1) {
            const std::uint64_t middle = below + (atOrAbove - below) / 2;
            (rOf(middle) >= sum ? atOrAbove : below) = middle;
        }
        m_wordLimits.push_back(below);
    }
    // Pairs above every other limit go to the last entry, as the walk sends an r above every
    // running sum (rounding) there: then a search never passes it and needs no clamp.
    m_wordLimits.back() = kAllOnes;
    m_wordLimits.push_back(kAllOnes);                     // the +infinity sentinel
    const std::size_t buckets = m_guideStart.size() - 1;  // a power of two
    m_wordShift = 64 - std::countr_zero(buckets);
    m_wordGuide.resize(buckets);
    std::size_t first = 0;
    for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
        const std::uint64_t lowest = static_cast<std::uint64_t>(bucket) << m_wordShift;
        while (m_wordLimits[first] < lowest) {
            ++first;
        }
        m_wordGuide[bucket] = static_cast<std::uint32_t>(first);
    }
    return true;
}

std::size_t CumulativeWeights::walk(double r) const {
    for (std::size_t i = 0; i < m_count; ++i) {
        if (m_sums[i] > r) {
            return i;
        }
    }
    return m_count;
}
