/*
 * Shapes a progress value through pure functions that keep no state, so calls need no particular
 * order. Many curves pin t >= 1 to exactly 1, because cosine, power or overshoot terms in float
 * could land slightly off it. Linear, quadratic and cubic curves have no pin: their arithmetic
 * gives 1 at t = 1 by itself, and beyond the range they extrapolate. Except for sine, the InOut
 * curves join a compressed In half and Out half that meet at 0.5.
 */
#include "engine/actions/Easing.h"

#include <cmath>
#include <numbers>

namespace engine::easing {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Sets how far the back curves swing past the ends: with it, backIn dips to about -0.1 near t =
// 0.42.
constexpr float kBackOvershoot = 1.70158f;

}  // namespace

float linear(float t) {
    return t;
}

float sineIn(float t) {
    return t >= 1.0f ? 1.0f : 1.0f - std::cos(t * kPi * 0.5f);
}
float sineOut(float t) {
    return t >= 1.0f ? 1.0f : std::sin(t * kPi * 0.5f);
}
float sineInOut(float t) {
    return t >= 1.0f ? 1.0f : -0.5f * (std::cos(kPi * t) - 1.0f);
}

float quadIn(float t) {
    return t * t;
}
float quadOut(float t) {
    return 1.0f - (1.0f - t) * (1.0f - t);
}
float quadInOut(float t) {
    if (t < 0.5f) {
        return 2.0f * t * t;
    }
    // At t = 0.5, u is 1 and the result 0.5, the same as 2 * t * t gives, so the halves join
    // without a jump.
    const float u = -2.0f * t + 2.0f;
    return 1.0f - u * u * 0.5f;
}

float cubicIn(float t) {
    return t * t * t;
}
float cubicOut(float t) {
    const float u = 1.0f - t;
    return 1.0f - u * u * u;
}
float cubicInOut(float t) {
    if (t < 0.5f) {
        return 4.0f * t * t * t;
    }
    const float u = -2.0f * t + 2.0f;
    return 1.0f - u * u * u * 0.5f;
}

float exponentialIn(float t) {
    // Without this pin, t = 0 would give 2^-10, about 0.001, instead of 0.
    if (t <= 0.0f) {
        return 0.0f;
    }
    return t >= 1.0f ? 1.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
}
float exponentialOut(float t) {
    return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
}
float exponentialInOut(float t) {
    if (t <= 0.0f || t >= 1.0f) {
        return t <= 0.0f ? 0.0f : 1.0f;
    }
    if (t < 0.5f) {
        return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
    }
    return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
}

float backIn(float t) {
    const float s = kBackOvershoot;
    return t >= 1.0f ? 1.0f : t * t * ((s + 1.0f) * t - s);
}
float backOut(float t) {
    const float s = kBackOvershoot;
    const float u = t - 1.0f;
    return t >= 1.0f ? 1.0f : u * u * ((s + 1.0f) * u + s) + 1.0f;
}
float backInOut(float t) {
    if (t >= 1.0f) {
        return 1.0f;
    }
    // Either half reaches 0.5 at the middle whatever s is: there u is 1 on one side and -1 on the
    // other, and s cancels out.
    const float s = kBackOvershoot * 1.525f;
    if (t < 0.5f) {
        const float u = 2.0f * t;
        return 0.5f * u * u * ((s + 1.0f) * u - s);
    }
    const float u = 2.0f * t - 2.0f;
    return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
}

float bounceOut(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t >= 1.0f) {
        return 1.0f;
    }
    // The four parabolas share the steepness n, and the shift of t centres each on its low point.
    // As n is d squared, the first arc reaches 1 at t = 1 / d. For t = 0.5 the second applies: t
    // becomes about -0.045 and the result is 0.016 + 0.75 = 0.766.
    if (t < 1.0f / d) {
        return n * t * t;
    }
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
float bounceIn(float t) {
    return t >= 1.0f ? 1.0f : 1.0f - bounceOut(1.0f - t);
}
float bounceInOut(float t) {
    if (t >= 1.0f) {
        return 1.0f;
    }
    return t < 0.5f ? (1.0f - bounceOut(1.0f - 2.0f * t)) * 0.5f
                    : (1.0f + bounceOut(2.0f * t - 1.0f)) * 0.5f;
}

float elasticIn(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) {
        return t <= 0.0f ? 0.0f : 1.0f;
    }
    // The quarter-period shift puts the sine at -1 when u = 0, so the negated product runs into 1
    // at the end. The period is a divisor and must not be 0.
    const float s = period / 4.0f;
    const float u = t - 1.0f;
    return -std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kPi * 2.0f / period);
}
float elasticOut(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) {
        return t <= 0.0f ? 0.0f : 1.0f;
    }
    const float s = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kPi * 2.0f / period) + 1.0f;
}
float elasticInOut(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) {
        return t <= 0.0f ? 0.0f : 1.0f;
    }
    const float s = period / 4.0f;
    const float u = 2.0f * t - 1.0f;
    if (u < 0.0f) {
        return -0.5f * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kPi * 2.0f / period);
    }
    return std::pow(2.0f, -10.0f * u) * std::sin((u - s) * kPi * 2.0f / period) * 0.5f + 1.0f;
}

float powerIn(float t, float rate) {
    return t >= 1.0f ? 1.0f : std::pow(t, rate);
}
float powerOut(float t, float rate) {
    // The pin also keeps 1 - t from going negative, where std::pow returns NaN for a fractional
    // rate.
    return t >= 1.0f ? 1.0f : 1.0f - std::pow(1.0f - t, rate);
}
float powerInOut(float t, float rate) {
    if (t >= 1.0f) {
        return 1.0f;
    }
    const float u = t * 2.0f;
    return u < 1.0f ? 0.5f * std::pow(u, rate) : 1.0f - 0.5f * std::pow(2.0f - u, rate);
}

}  // namespace engine::easing
