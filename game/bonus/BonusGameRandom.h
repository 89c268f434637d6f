#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

// A bonus game's own generator: one MT19937 per thread and per game, seeded from the system's
// random device on first use, apart from the slot engine's generator. seed() makes a
// simulation chunk reproducible.
template <typename Game>
class BonusGameRandom {
public:
    // Uniform in [0, 1): two 32-bit draws make one 64-bit fraction, so the sequence does not
    // depend on the standard library's real distribution.
    static double uniform() {
        std::mt19937& generator = engine();
        const double first = static_cast<double>(generator());
        const double second = static_cast<double>(generator());
        const double fraction = (first + second * 4294967296.0) / 18446744073709551616.0;
        return fraction < 1.0 ? fraction : 0x1.fffffffffffffp-1;
    }
    // floor(n * u): an index in [0, n).
    static int index(int n) {
        const int i = static_cast<int>(static_cast<double>(n) * uniform());
        return i < n ? i : n - 1;
    }
    static void seed(std::uint32_t value) { engine().seed(value); }

private:
    static std::mt19937& engine() {
        thread_local std::mt19937 generator = [] {
            std::random_device device("/dev/urandom");
            return std::mt19937(device());
        }();
        return generator;
    }
};

// Forward Fisher-Yates from the first position: position p swaps with p + floor(n * u), n being
// the positions from p to the end.
template <typename Random, typename T>
void shuffleForward(std::vector<T>& values) {
    const std::size_t size = values.size();
    for (std::size_t p = 0; p + 1 < size; ++p) {
        const std::size_t j = static_cast<std::size_t>(Random::index(static_cast<int>(size - p)));
        std::swap(values[p], values[p + j]);
    }
}
