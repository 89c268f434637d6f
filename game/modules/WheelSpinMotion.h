#pragma once

#include <array>
#include <random>
#include <vector>

// The wheel's turning, tick by tick, without a screen: the wheel layer runs step() every
// STEP_SECONDS and shows getRotation(); the prize is known once step() reports the stop.
namespace modules {

constexpr int WHEEL_SEGMENTS = 16;
// Segment prizes in coins, indexed 0 to 15.
constexpr std::array<int, WHEEL_SEGMENTS> WHEEL_SEGMENT_PRIZES = {
    500000, 10000, 50000, 10000,  100000, 10000, 25000, 10000,
    50000,  25000, 10000, 100000, 25000,  10000, 50000, 25000};
constexpr float WHEEL_STEP_SECONDS = 0.03f;
constexpr int WHEEL_MIN_SPIN_SECONDS = 5;
constexpr int WHEEL_EXTRA_SPIN_SECONDS = 4;  // 0 to 4 more, drawn per spin

// The segment index a stop at rotation `m` (0 to 359) pays: 11 pays 15, 341 pays 0. -1 when
// `m` is not a stop position (an odd multiple of 11).
int wheelPrizeIndexAt(int m);
// The stop position of segment `index`.
int wheelStopPositionOf(int index);

class WheelSpinMotion {
public:
    struct Step {
        bool click = false;    // the "wheel-click" sound plays
        bool stopped = false;  // the wheel came to rest on this step
    };

    explicit WheelSpinMotion(float startRotation = 0);
    // From now on the wheel slows down.
    void requestStop();
    Step step();

    float getRotation() const { return m_rotation; }
    float getSpeed() const { return m_speed; }
    bool isStopped() const { return m_stopped; }
    // The segment it stopped on; -1 while turning.
    int getPrizeIndex() const { return m_prizeIndex; }

private:
    float m_rotation;
    float m_speed = 0;
    bool m_spinning = true;
    bool m_stopping = false;
    bool m_slowEnough = false;
    bool m_stopped = false;
    int m_lastClickRotation;
    int m_prizeIndex = -1;
};

// One spin decided up front: how long it runs at full speed, where it starts, where it stops.
struct WheelSpinPlan {
    int spinSeconds = WHEEL_MIN_SPIN_SECONDS;  // 5 to 9
    int stepsBeforeStop = 0;                   // spin steps before requestStop()
    float startRotation = 0;
    int prizeIndex = 0;
};

// Steps at WHEEL_STEP_SECONDS in `seconds`.
int wheelStepsIn(int seconds);

// Draws the running time (5 to 9 s, uniform) and the segment (by `weights`, one per segment;
// equal when empty or unusable), and turns the wheel's start so that the motion comes to rest
// on that segment. Without the start turn the motion would only ever stop on the few segments
// its five running times lead to.
WheelSpinPlan planWheelSpin(std::mt19937& random, const std::vector<double>& weights = {});

// Runs `plan` to its stop; the segment it came to rest on (-1 if it never stops).
int runWheelSpin(const WheelSpinPlan& plan, int maxSteps = 100000);

}  // namespace modules
