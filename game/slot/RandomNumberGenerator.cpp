/*
 * Creates the calling thread's generator on first use and caches its address for later inline
 * calls.
 */
#include "game/slot/RandomNumberGenerator.h"

#include <random>

constinit thread_local BufferedMersenneTwister* RandomNumberGenerator::s_engine = nullptr;

BufferedMersenneTwister& RandomNumberGenerator::createEngine() {
    thread_local BufferedMersenneTwister engine{std::random_device("/dev/urandom")()};
    s_engine = &engine;
    return engine;
}
