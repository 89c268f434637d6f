#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

namespace engine {
class Text;
}

// Counts a number label up to a target: every 0.01 s it adds its share of the difference and
// writes the value with thousands separators, fitted into the given size; it ends on the
// target exactly. A target below the shown number is written at the first tick. It starts from the
// number the label shows. The label is held while counting. Ticks run on the engine scheduler
// whether or not this node is on screen, and stop when it is destroyed. A new count replaces a
// running one.
class NumberAnimator : public engine::Node {
public:
    static constexpr float TICK = 0.01f;
    static constexpr const char* TICK_SFX = "fx-bee";
    static constexpr const char* SCHEDULE_KEY = "NumberAnimator::tick";

    static engine::RefPtr<NumberAnimator> create();

    void animateLabelToNumber(engine::Text* label, const engine::Size& fittingSize,
                              long long target, float duration, bool tickSound);
    // Ends a running count where it is (someone writes the label at once).
    void stopCounting() { stop(); }
    bool isAnimating() const { return m_animating; }
    long long getTarget() const { return m_target; }

    NumberAnimator() = default;

protected:
    ~NumberAnimator() override;

private:
    void animateLabelToNumberInternal(float dt);
    void playBeeSound();
    void write(double value);
    void stop();

    engine::RefPtr<engine::Text> m_label;
    engine::Size m_fittingSize;
    long long m_target = 0;
    double m_current = 0.0;
    float m_duration = 0.0f;
    double m_difference = 0.0;
    bool m_tickSound = false;
    bool m_animating = false;
};
