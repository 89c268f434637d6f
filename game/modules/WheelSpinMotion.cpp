/*
 * Moves a wheel in fixed steps through acceleration, top speed and braking until it rests on a
 * segment, and plans spins whose result is known beforehand. planWheelSpin() draws a duration and
 * a segment, measures the motion with a probe and picks a start rotation, which runWheelSpin()
 * confirms by running the same step(). A plan therefore holds only for a caller that also calls
 * requestStop() after exactly stepsBeforeStop steps.
 */
#include "game/modules/WheelSpinMotion.h"

#include <cmath>

namespace modules {
namespace {

constexpr float ACCELERATION = 0.3f;
constexpr float DECELERATION = 0.1f;
constexpr float TOP_SPEED = 15.0f;
constexpr float SLOW_SPEED = 0.2f;
constexpr int CLICK_DEGREES = 22;

int positiveModulo(int value, int modulus) {
    const int m = value % modulus;
    return m < 0 ? m + modulus : m;
}

}  // namespace

int wheelPrizeIndexAt(int m) {
    if (m < 0 || m >= 360 || m % 22 == 0 || m % 11 != 0) {
        return -1;
    }
    return WHEEL_SEGMENTS - 1 - m / 22;
}

int wheelStopPositionOf(int index) {
    // Inverse of wheelPrizeIndexAt(): index 14 gives 11 + 22 * 1 = 33, and 33 / 22 = 1 leads back
    // to 14.
    return 11 + 22 * (WHEEL_SEGMENTS - 1 - index);
}

WheelSpinMotion::WheelSpinMotion(float startRotation)
    : m_rotation(startRotation), m_lastClickRotation(static_cast<int>(startRotation)) {}

void WheelSpinMotion::requestStop() {
    m_spinning = false;
    m_stopping = true;
}

WheelSpinMotion::Step WheelSpinMotion::step() {
    Step result;
    if (m_stopped) {
        result.stopped = true;
        return result;
    }
    if (m_spinning) {
        // Top speed is reached after about 50 steps; braking from there to SLOW_SPEED takes about
        // 148.
        m_speed += ACCELERATION;
    }
    if (m_stopping) {
        m_speed -= DECELERATION;
    }
    if (m_speed > TOP_SPEED) {
        m_speed = TOP_SPEED;
    } else if (m_speed <= SLOW_SPEED && m_stopping) {
        // Stays set once reached. Braking goes on below zero, so a wheel that misses a stop
        // position creeps backwards until it meets one.
        m_slowEnough = true;
    }
    m_rotation += m_speed;
    const int rotation = static_cast<int>(m_rotation);
    // Needs more than 22 degrees forward since the last click, so at 15 degrees a step every
    // second step clicks.
    if (rotation - m_lastClickRotation > CLICK_DEGREES) {
        result.click = true;
        m_lastClickRotation = rotation;
    }
    // A negative rotation (creeping back past zero) still names its place on the wheel.
    const int m = positiveModulo(rotation, 360);
    const int index = wheelPrizeIndexAt(m);
    if (index >= 0 && m_slowEnough) {
        // Snaps to the whole degree and drops full turns, so 1091.4 becomes 11.
        m_rotation = static_cast<float>(m);
        m_prizeIndex = index;
        m_stopped = true;
        result.stopped = true;
    }
    return result;
}

int wheelStepsIn(int seconds) {
    return static_cast<int>(std::lround(seconds / static_cast<double>(WHEEL_STEP_SECONDS)));
}

int runWheelSpin(const WheelSpinPlan& plan, int maxSteps) {
    WheelSpinMotion motion(plan.startRotation);
    for (int step = 1; step <= maxSteps; ++step) {
        // Exactly stepsBeforeStop steps accelerate or cruise; the probe in planWheelSpin() has to
        // switch at the same step.
        if (step == plan.stepsBeforeStop + 1) {
            motion.requestStop();
        }
        if (motion.step().stopped) {
            return motion.getPrizeIndex();
        }
    }
    return -1;
}

WheelSpinPlan planWheelSpin(std::mt19937& random, const std::vector<double>& weights) {
    WheelSpinPlan plan;
    std::uniform_int_distribution<int> extra(0, WHEEL_EXTRA_SPIN_SECONDS);
    plan.spinSeconds = WHEEL_MIN_SPIN_SECONDS + extra(random);
    plan.stepsBeforeStop = wheelStepsIn(plan.spinSeconds);

    bool usable = weights.size() == static_cast<std::size_t>(WHEEL_SEGMENTS);
    double total = 0;
    for (double weight : weights) {
        usable = usable && std::isfinite(weight) && weight >= 0;
        total += weight;
    }
    usable = usable && total > 0;
    std::discrete_distribution<int> segment =
        usable
            ? std::discrete_distribution<int>(weights.begin(), weights.end())
            : std::discrete_distribution<int>(WHEEL_SEGMENTS, 0.0, 1.0, [](double) { return 1.0; });
    plan.prizeIndex = segment(random);

    // Where the motion from 0 becomes slow enough to stop; the start is turned by whole
    // degrees so that this very step lands on the chosen segment.
    WheelSpinMotion probe(0);
    int slowRotation = 0;
    for (int step = 1; step <= 100000; ++step) {
        if (step == plan.stepsBeforeStop + 1) {
            probe.requestStop();
        }
        probe.step();
        if (probe.getSpeed() <= SLOW_SPEED && step > plan.stepsBeforeStop) {
            slowRotation = static_cast<int>(probe.getRotation());
            break;
        }
    }
    // With slowRotation 1000 (280 within the turn) and segment 0 at 341, the start is 61, since 61
    // + 280 = 341.
    const int start = positiveModulo(
        wheelStopPositionOf(plan.prizeIndex) - positiveModulo(slowRotation, 360), 360);
    // Float sums differ by a hair with the start; a neighbouring degree absorbs that.
    for (int delta : {0, -1, 1, -2, 2}) {
        plan.startRotation = static_cast<float>(positiveModulo(start + delta, 360));
        if (runWheelSpin(plan) == plan.prizeIndex) {
            return plan;
        }
    }
    plan.startRotation = static_cast<float>(start);
    // No candidate hit the drawn segment, so the plan takes the one its motion really gives.
    plan.prizeIndex = runWheelSpin(plan);
    return plan;
}

}  // namespace modules
