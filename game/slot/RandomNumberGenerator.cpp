#include "game/slot/RandomNumberGenerator.h"

constinit thread_local std::mt19937* RandomNumberGenerator::s_engine = nullptr;

std::mt19937& RandomNumberGenerator::createEngine() {
    thread_local std::mt19937 engine{std::random_device("/dev/urandom")()};
    s_engine = &engine;
    return engine;
}
