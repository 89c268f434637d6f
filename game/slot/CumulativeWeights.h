#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "game/slot/RandomNumberGenerator.h"

// A weighted draw over a list, precomputed: the walk "accumulate the weights in order and
// take the first entry whose running sum is strictly greater than r, else the last" gives
// the same index as a search over the running sums kept in the same order and precision.
// A guide table over [0, total) starts that search next to the answer, so a draw costs a
// multiplication and a step or two instead of a binary search.
class CumulativeWeights {
public:
    // `weights` in list order; `total` is the sum the draw scales to (the walk's own total,
    // accumulated the same way as the running sums).
    // `wordGuide` also prepares the draw over the two generator words themselves (see
    // indexForWords), for tables drawn from many times: it costs a search per entry.
    void build(const std::vector<std::pair<int, float>>& weights, double total,
               bool wordGuide = false);

    bool empty() const { return m_count == 0; }
    double total() const { return m_total; }
    // The index the walk picks for a random number r in [0, total).
    std::size_t indexFor(double r) const {
        if (m_bucketScale > 0.0 && r >= 0.0 && r <= m_total) {
            return guidedIndex(r);
        }
        const std::size_t index = walk(r);
        // No running sum above r (rounding): the walk returns the last entry.
        return index < m_count ? index : m_count - 1;
    }
    // The index the walk picks for r = getRandomNumber(0, total) made of the words `first`
    // then `second`, found from the words alone when the table has a word guide: r grows
    // with the 64-bit number second * 2^32 + first (every step of its making rounds
    // monotonically), so each running sum becomes the largest such number whose r lies below
    // it, found once when the table is built. The same index, without the floating point.
    std::size_t indexForWords(std::uint32_t first, std::uint32_t second) const {
        if (m_wordLimits.empty()) {
            return indexFor(0.0 +
                            (m_total - 0.0) * RandomNumberGenerator::fractionOf(first, second));
        }
        return wordGuidedIndex((std::uint64_t{second} << 32) | first);
    }
    bool hasWordGuide() const { return !m_wordLimits.empty(); }

    // Draws r = getRandomNumber(0, total) and returns its index; the list must not be empty.
    std::size_t draw() const {
        if (!m_wordLimits.empty()) {
            BufferedMersenneTwister::result_type first;
            BufferedMersenneTwister::result_type second;
            RandomNumberGenerator::engine().nextTwo(first, second);
            return wordGuidedIndex((std::uint64_t{second} << 32) | first);
        }
        const double r = RandomNumberGenerator::getRandomNumber(0.0, m_total);
        // r lies in [0, total] by construction, so only the guide's own condition is left.
        return m_bucketScale > 0.0 ? guidedIndex(r) : indexFor(r);
    }

    // The same draw through a copy of the table's few fields, for loops of many draws: the
    // copy stays in registers where the table's members would be reloaded after each draw's
    // stores into the generator. Valid while the table is unchanged, on the thread that made
    // it.
    class Drawer {
    public:
        explicit Drawer(const CumulativeWeights& weights)
            : m_generator(&RandomNumberGenerator::engine()),
              m_weights(&weights),
              m_sums(weights.m_sums.data()),
              m_guideStart(weights.m_guideStart.data()),
              m_total(weights.m_total),
              m_bucketScale(weights.m_bucketScale),
              m_count(weights.m_count),
              m_wordLimits(weights.m_wordLimits.empty() ? nullptr : weights.m_wordLimits.data()),
              m_wordGuide(weights.m_wordGuide.data()),
              m_wordShift(weights.m_wordShift) {}
        // Whether the table has a word guide, for drawByWords.
        bool byWords() const { return m_wordLimits != nullptr; }
        // draw() of a table with a word guide.
        std::size_t drawByWords() const {
            BufferedMersenneTwister::result_type first;
            BufferedMersenneTwister::result_type second;
            m_generator->nextTwo(first, second);
            const std::uint64_t words = (std::uint64_t{second} << 32) | first;
            std::size_t index = m_wordGuide[words >> m_wordShift];
            while (words > m_wordLimits[index]) {
                ++index;
            }
            return index;  // the last entry's limit holds every pair
        }
        std::size_t draw() const {
            if (m_wordLimits != nullptr) {
                return drawByWords();
            }
            const double r = RandomNumberGenerator::getRandomNumber(*m_generator, 0.0, m_total);
            if (!(m_bucketScale > 0.0)) {
                return m_weights->indexFor(r);
            }
            std::size_t index = m_guideStart[static_cast<std::int64_t>(r * m_bucketScale)];
            while (!(r < m_sums[index])) {
                ++index;
            }
            return index < m_count ? index : m_count - 1;
        }

    private:
        BufferedMersenneTwister* m_generator;  // the thread's, fetched once
        const CumulativeWeights* m_weights;
        const double* m_sums;
        const std::uint32_t* m_guideStart;
        double m_total;
        double m_bucketScale;
        std::size_t m_count;
        const std::uint64_t* m_wordLimits;  // null without a word guide
        const std::uint32_t* m_wordGuide;
        int m_wordShift;
    };

private:
    // For r in [0, total]: r * scale is below buckets + 1, so it always names a guide entry.
    std::size_t guidedIndex(double r) const {
        std::size_t index = m_guideStart[static_cast<std::int64_t>(r * m_bucketScale)];
        // The +infinity sentinel ends the walk; r is never NaN here.
        while (!(r < m_sums[index])) {
            ++index;
        }
        // No running sum above r (rounding): the walk returns the last entry.
        return index < m_count ? index : m_count - 1;
    }
    std::size_t wordGuidedIndex(std::uint64_t words) const {
        std::size_t index = m_wordGuide[words >> m_wordShift];
        while (words > m_wordLimits[index]) {
            ++index;
        }
        return index;  // the last entry's limit holds every pair
    }
    // The running sums searched in order, as the walk does.
    std::size_t walk(double r) const;
    bool buildWordGuide();

    std::vector<double> m_sums;               // running sums, then +infinity as a sentinel
    std::vector<std::uint32_t> m_guideStart;  // per bucket: no answer in it lies below this
    double m_total = 0.0;
    double m_bucketScale = 0.0;  // buckets per unit of weight; 0 when the guide is unusable
    std::size_t m_count = 0;
    // The word guide: per entry the largest 64-bit word pair whose r lies below its running
    // sum (all ones when every r does, and for the last entry), then all ones as a sentinel; and
    // per bucket of the pair's top bits, the first entry that can hold a pair in it.
    std::vector<std::uint64_t> m_wordLimits;
    std::vector<std::uint32_t> m_wordGuide;
    int m_wordShift = 63;
};
