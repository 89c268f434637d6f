#include "game/slot/BufferedMersenneTwister.h"

namespace {
constexpr std::size_t kShift = 397;
constexpr std::uint32_t kMatrix = 0x9908b0dfu;
constexpr std::uint32_t kUpper = 0x80000000u;
constexpr std::uint32_t kLower = 0x7fffffffu;

inline std::uint32_t twist(std::uint32_t high, std::uint32_t low, std::uint32_t shifted) {
    const std::uint32_t y = (high & kUpper) | (low & kLower);
    return shifted ^ (y >> 1) ^ ((0u - (y & 1u)) & kMatrix);
}
}  // namespace

void BufferedMersenneTwister::seed(result_type value) {
    m_state[0] = static_cast<std::uint32_t>(value);
    for (std::size_t i = 1; i < kStateSize; ++i) {
        const std::uint32_t previous = m_state[i - 1];
        m_state[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(i);
    }
    m_next = kStateSize;
    m_blocksDrawn = 0;
}

// The two loops are plain integer work over whole blocks: where the processor has AVX2 the
// loader picks a build of this function that does eight words a step instead of four. The
// words are the same either way.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void BufferedMersenneTwister::refill() {
    std::uint32_t* x = m_state.data();
    // The standard recurrence in its three ranges; each loop reads only words it has not yet
    // written or wrote at least 227 steps earlier, so it vectorises as it stands.
    for (std::size_t k = 0; k < kStateSize - kShift; ++k) {
        x[k] = twist(x[k], x[k + 1], x[k + kShift]);
    }
    for (std::size_t k = kStateSize - kShift; k < kStateSize - 1; ++k) {
        x[k] = twist(x[k], x[k + 1], x[k + kShift - kStateSize]);
    }
    x[kStateSize - 1] = twist(x[kStateSize - 1], x[0], x[kShift - 1]);

    std::uint32_t* out = m_output.data();
    for (std::size_t k = 0; k < kStateSize; ++k) {
        std::uint32_t z = x[k];
        z ^= z >> 11;
        z ^= (z << 7) & 0x9d2c5680u;
        z ^= (z << 15) & 0xefc60000u;
        z ^= z >> 18;
        out[k] = z;
    }
    m_next = 0;
    ++m_blocksDrawn;
}
