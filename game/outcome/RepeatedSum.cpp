#include "game/outcome/RepeatedSum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::int64_t kTwoTo53 = std::int64_t{1} << 53;

// The additions of `value` to `sum` that can be made in one jump, and the new sum; 0 when the
// next addition has to be made on its own.
long long jumpWithinBinade(double& sum, double value, long long count) {
    if (!(sum > 0.0) || !std::isnormal(sum) || !(value > 0.0) || !std::isfinite(value)) {
        return 0;
    }
    const int exponent = std::ilogb(sum);  // sum in [2^e, 2^(e+1)), units of 2^(e-52)
    if (value >= std::ldexp(1.0, exponent + 1)) {
        return 0;
    }
    // In units of the last place: the sum is a whole number m in [2^52, 2^53), the value v.
    const auto units = static_cast<std::int64_t>(std::ldexp(sum, 52 - exponent));
    const double scaledValue = std::ldexp(value, 52 - exponent);
    const double whole = std::floor(scaledValue);
    const double fraction = scaledValue - whole;  // exact
    if (fraction == 0.5) {
        return 0;  // a tie rounds to even: the step depends on the sum's last bit
    }
    const std::int64_t step = static_cast<std::int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    if (step == 0) {
        return count;  // every addition rounds back to the same sum
    }
    // Each addition's exact result m + v stays below 2^53 - 1, so it rounds inside the binade.
    const std::int64_t room =
        kTwoTo53 - 1 - units - static_cast<std::int64_t>(std::ceil(scaledValue));
    if (room < step) {
        return 0;
    }
    const long long jumps = std::min<long long>(count, room / step);
    sum = std::ldexp(static_cast<double>(units + jumps * step), exponent - 52);
    return jumps;
}

}  // namespace

double addRepeatedly(double sum, double value, long long count) {
    while (count > 0) {
        const long long jumped = jumpWithinBinade(sum, value, count);
        if (jumped > 0) {
            count -= jumped;
        } else {
            sum += value;
            count -= 1;
        }
    }
    return sum;
}
