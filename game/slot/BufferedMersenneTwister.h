#pragma once

#include <array>
#include <cstdint>

// The standard 32-bit Mersenne Twister (the exact sequence of std::mt19937, also through
// the standard distributions: same result type and range), producing its output a block at
// a time: each refill regenerates the 624-word state and tempers all of it in two plain
// loops the compiler vectorises, so a draw is a load and an increment. A spin takes a few
// dozen draws, and the one-at-a-time tempering of std::mt19937 was a tenth of its cost.
class BufferedMersenneTwister {
public:
    using result_type = std::uint_fast32_t;  // as std::mt19937

    static constexpr std::size_t kStateSize = 624;
    static constexpr result_type kDefaultSeed = 5489u;

    explicit BufferedMersenneTwister(result_type value = kDefaultSeed) { seed(value); }

    void seed(result_type value);

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xffffffffu; }

    result_type operator()() {
        if (m_next == kStateSize) {
            refill();
        }
        return m_output[m_next++];
    }

    // Two successive words, as two calls would give them, with one bounds check.
    void nextTwo(result_type& first, result_type& second) {
        if (m_next + 2 <= kStateSize) {
            first = m_output[m_next];
            second = m_output[m_next + 1];
            m_next += 2;
            return;
        }
        first = (*this)();
        second = (*this)();
    }

    // Words handed out since the last seed, for benchmarks that compare a spin with the bare
    // generator work it draws. Counted per block, so the draws themselves pay nothing.
    std::uint64_t wordsDrawn() const { return m_blocksDrawn * kStateSize + m_next - kStateSize; }

private:
    void refill();

    std::array<std::uint32_t, kStateSize> m_state{};
    std::array<std::uint32_t, kStateSize> m_output{};  // tempered words of the current block
    std::size_t m_next = kStateSize;
    std::uint64_t m_blocksDrawn = 0;  // refills since the last seed
};
