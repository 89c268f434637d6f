#include "game/slot/RandomNumberGenerator.h"

#include <cmath>

namespace {
std::mt19937 makeSeededFromDevice() {
    std::random_device device("/dev/urandom");
    return std::mt19937(device());
}
thread_local std::mt19937 t_engine = makeSeededFromDevice();
}  // namespace

std::mt19937& RandomNumberGenerator::engine() {
    return t_engine;
}

void RandomNumberGenerator::seed(std::uint32_t value) {
    t_engine.seed(value);
}

double RandomNumberGenerator::getRandomNumber(double a, double b) {
    // Two 32-bit draws make one 64-bit fraction, as the standard real distribution does;
    // written out so the sequence does not depend on the library version.
    const double first = static_cast<double>(t_engine());
    const double second = static_cast<double>(t_engine());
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
    return distribution(t_engine);
}
