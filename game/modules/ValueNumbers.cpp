/*
 * Turns loosely typed values into whole numbers or nothing; wholeInt() narrows what wholeNumber()
 * accepted, so both refuse the same fractions and non-numbers.
 */
#include "game/modules/ValueNumbers.h"

#include <cmath>
#include <limits>

namespace modules {

std::optional<std::int64_t> wholeNumber(const engine::Value& value) {
    switch (value.getType()) {
        case engine::Value::Type::Int:
            return value.asInt();
        case engine::Value::Type::Float:
        case engine::Value::Type::Double: {
            const double real = value.asDouble();
            // Beyond 2^53 a double no longer tells whole numbers apart.
            if (std::isfinite(real) && std::floor(real) == real && std::fabs(real) < 9e15) {
                // The cast is exact here: 3.0 gives 3, while 3.5 and NaN were refused above.
                return static_cast<std::int64_t>(real);
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::optional<int> wholeInt(const engine::Value& value) {
    const auto number = wholeNumber(value);
    if (!number || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    // The range was checked in 64 bits first; 3000000000 passes wholeNumber() but ends as nothing
    // here.
    return static_cast<int>(*number);
}

}  // namespace modules
