/*
 * Runs BufferedMersenneTwister in lockstep with std::mt19937 from equal seeds and demands equal
 * output for single words, pairs, reseeding and integer distributions. Neither engine is reset
 * after a mismatch, so the tests stop at the first one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "game/slot/BufferedMersenneTwister.h"

namespace {

const std::vector<std::uint32_t> kSeeds = {0u, 1u, 5489u, 20261223u, 0x7fffffffu, 0xffffffffu};

TEST(BufferedMersenneTwister, GivesTheStandardSequenceOverManyBlocks) {
    for (std::uint32_t seed : kSeeds) {
        std::mt19937 standard(seed);
        BufferedMersenneTwister buffered(seed);
        // The standard engine renews its 624 words of state at a time, so 6243 draws cross ten
        // block ends and read three words beyond.
        for (int i = 0; i < 10 * 624 + 3; ++i) {
            ASSERT_EQ(buffered(), standard()) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(BufferedMersenneTwister, PairsOfWordsFollowTheSequenceAcrossBlockEnds) {
    std::mt19937 standard(8);
    BufferedMersenneTwister buffered(8);
    ASSERT_EQ(buffered(), standard());  // an odd start, so some pairs straddle a block end
    // After the single draw, the pairs take words 2 and 3, 4 and 5, and so on; words 624 and 625
    // lie in different blocks.
    for (int i = 0; i < 3 * 624; ++i) {
        BufferedMersenneTwister::result_type first = 0;
        BufferedMersenneTwister::result_type second = 0;
        buffered.nextTwo(first, second);
        ASSERT_EQ(first, standard()) << "pair " << i;
        ASSERT_EQ(second, standard()) << "pair " << i;
    }
}

TEST(BufferedMersenneTwister, ReseedingMidBlockRestartsTheSequence) {
    std::mt19937 standard(3);
    BufferedMersenneTwister buffered(3);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(buffered(), standard());
    }
    standard.seed(42);
    buffered.seed(42);
    // 100 draws left the first block partly read; 1000 more show that no old word survives, also
    // past the next block end.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(buffered(), standard()) << "draw " << i;
    }
    EXPECT_EQ(BufferedMersenneTwister().operator()(), std::mt19937()());
}

// The standard distributions pick their algorithm from the engine's type and range, so the
// integer draws of the slot engine stay the same too.
TEST(BufferedMersenneTwister, StandardIntegerDistributionsDrawTheSameValues) {
    struct Range {
        int low;
        int high;
    };
    // The last range holds 2^32 values, as many as the engine itself can give.
    const std::vector<Range> ranges = {{0, 1},
                                       {0, 2},
                                       {0, 6},
                                       {-5, 5},
                                       {0, 1000003},
                                       {0, 2147483647},
                                       {-2147483647 - 1, 2147483647}};
    std::mt19937 standard(99);
    BufferedMersenneTwister buffered(99);
    for (int round = 0; round < 3000; ++round) {
        for (const Range& range : ranges) {
            std::uniform_int_distribution<int> distribution(range.low, range.high);
            ASSERT_EQ(distribution(buffered), distribution(standard))
                << "round " << round << " range " << range.low << ".." << range.high;
        }
    }
}

}  // namespace
