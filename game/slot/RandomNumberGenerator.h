#pragma once

#include <cstdint>

#include "game/slot/BufferedMersenneTwister.h"

// The slot engine's only source of randomness: one MT19937 per thread (the game has exactly
// one, on its main thread), seeded once from the system's random device on first use.
// seed() exists so tests and tools can reproduce a run.
//
// The draws are inline: a spin makes a few dozen of them, and a call into another file per
// draw cost more than the generator itself. The generator is MT19937 producing its words a
// block at a time (BufferedMersenneTwister): the same sequence as std::mt19937.
class RandomNumberGenerator {
public:
    // Uniform in [a, b): two 32-bit draws make one 64-bit fraction, as the standard real
    // distribution does; written out so the sequence does not depend on the library version.
    static double getRandomNumber(double a, double b) { return getRandomNumber(engine(), a, b); }
    // The same from a given generator: loops of many draws fetch the thread's generator once.
    static double getRandomNumber(BufferedMersenneTwister& generator, double a, double b) {
        BufferedMersenneTwister::result_type firstWord;
        BufferedMersenneTwister::result_type secondWord;
        generator.nextTwo(firstWord, secondWord);
        return a + (b - a) * fractionOf(firstWord, secondWord);
    }
    // The fraction in [0, 1) that two successive words make in getRandomNumber.
    static double fractionOf(std::uint64_t firstWord, std::uint64_t secondWord) {
        // The words fit in 32 bits: converting them as signed 64-bit values gives the same
        // doubles with one instruction instead of the unsigned 64-bit sequence.
        const double first = static_cast<double>(static_cast<std::int64_t>(firstWord));
        const double second = static_cast<double>(static_cast<std::int64_t>(secondWord));
        const double fraction = (first + second * 4294967296.0) / 18446744073709551616.0;
        return fraction >= 1.0 ? kLargestFractionBelowOne : fraction;
    }
    static double getRandomPercent() { return getRandomNumber(0.0, 100.0); }
    static double getRandomPercent(BufferedMersenneTwister& generator) {
        return getRandomNumber(generator, 0.0, 100.0);
    }
    // Uniform in [a, b] (a <= b); no draw when a equals b. Written out for the same reason as
    // getRandomNumber: one word times the range, keeping the high half, and a redraw while
    // the low half falls in the biased sliver (Lemire's method; what GNU libstdc++'s integer
    // distribution does with a 32-bit generator, so the recorded outcomes stay as they are).
    static int getRandomInteger(int a, int b) { return getRandomInteger(engine(), a, b); }
    static int getRandomInteger(BufferedMersenneTwister& generator, int a, int b) {
        if (a == b) {
            return a;
        }
        const std::uint32_t span = static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a);
        const std::uint32_t offset = span == 0xffffffffu ? static_cast<std::uint32_t>(generator())
                                                         : boundedWord(generator, span + 1u);
        return static_cast<int>(static_cast<std::uint32_t>(a) + offset);
    }

    static void seed(std::uint32_t value) { engine().seed(value); }
    static BufferedMersenneTwister& engine() {
        return s_engine != nullptr ? *s_engine : createEngine();
    }

private:
    static constexpr double kLargestFractionBelowOne = 0x1.fffffffffffffp-1;

    // Uniform in [0, range), range > 0.
    static std::uint32_t boundedWord(BufferedMersenneTwister& generator, std::uint32_t range) {
        std::uint64_t product = static_cast<std::uint64_t>(generator()) * range;
        auto low = static_cast<std::uint32_t>(product);
        if (low < range) {
            const std::uint32_t threshold = static_cast<std::uint32_t>(0u - range) % range;
            while (low < threshold) {
                product = static_cast<std::uint64_t>(generator()) * range;
                low = static_cast<std::uint32_t>(product);
            }
        }
        return static_cast<std::uint32_t>(product >> 32);
    }

    static BufferedMersenneTwister& createEngine();
    // Constant-initialised, so every draw is a plain thread-local load with no
    // initialisation check.
    static constinit thread_local BufferedMersenneTwister* s_engine;
};
