#include "game/slot/RandomNumberGenerator.h"

#include <cmath>

namespace {
// A constant-initialised pointer keeps every draw a plain thread-local load; a thread_local
// engine object would pay an initialisation check on each access.
thread_local std::mt19937* t_engine = nullptr;

std::mt19937& threadEngine() {
    if (t_engine == nullptr) {
        thread_local std::mt19937 engine{std::random_device("/dev/urandom")()};
        t_engine = &engine;
    }
    return *t_engine;
}
}  // namespace

std::mt19937& RandomNumberGenerator::engine() {
    return threadEngine();
}

void RandomNumberGenerator::seed(std::uint32_t value) {
    threadEngine().seed(value);
}

double RandomNumberGenerator::getRandomNumber(double a, double b) {
    // Two 32-bit draws make one 64-bit fraction, as the standard real distribution does;
    // written out so the sequence does not depend on the library version.
    std::mt19937& engine = threadEngine();
    const double first = static_cast<double>(engine());
    const double second = static_cast<double>(engine());
    double fraction = (first + second * 4294967296.0) / 18446744073709551616.0;
    if (fraction >= 1.0) {
        fraction = std::nextafter(1.0, 0.0);
    }
    return a + (b - a) * fraction;
}

int RandomNumberGenerator::getRandomInteger(int a, int b) {
    if (a == b) {
        return a;
    }
    std::uniform_int_distribution<int> distribution(a, b);
    return distribution(threadEngine());
}
