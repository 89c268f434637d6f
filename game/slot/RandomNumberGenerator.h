#pragma once

#include <cstdint>
#include <random>

// The slot engine's only source of randomness: one MT19937 per thread (the game has exactly
// one, on its main thread), seeded once from the system's random device on first use.
// seed() exists so tests and tools can reproduce a run.
class RandomNumberGenerator {
public:
    static double getRandomNumber(double a, double b);  // uniform in [a, b)
    static double getRandomPercent() { return getRandomNumber(0.0, 100.0); }
    static int getRandomInteger(int a, int b);  // uniform in [a, b]

    static void seed(std::uint32_t value);
    static std::mt19937& engine();
};
