/*
 * Counts a label up from a scheduler callback registered for this object under SCHEDULE_KEY. Each
 * count parses its start from the label's text and fixes the difference once; ticks then add
 * slices of it until the target is reached, and stop() unschedules the callback and releases the
 * label.
 */
#include "game/hud/NumberAnimator.h"

#include <cmath>

#include "engine/scheduler/Scheduler.h"
#include "engine/ui/Text.h"
#include "game/app/TextUtils.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/sound/SoundsHandler.h"

engine::RefPtr<NumberAnimator> NumberAnimator::create() {
    return engine::createInitialized<NumberAnimator>();
}

NumberAnimator::~NumberAnimator() {
    stop();
}

void NumberAnimator::animateLabelToNumber(engine::Text* label, const engine::Size& fittingSize,
                                          long long target, float duration, bool tickSound) {
    stop();
    if (!label) {
        return;
    }
    m_label = label;
    m_fittingSize = fittingSize;
    m_target = target;
    m_duration = duration;
    m_tickSound = tickSound;
    m_current = CommonModuleUtils::getNumberFromFormattedString(label->getString());
    m_difference = static_cast<double>(target) - m_current;
    m_animating = true;
    getScheduler().schedule([this](float dt) { animateLabelToNumberInternal(dt); }, this, TICK,
                            SCHEDULE_KEY);
}

void NumberAnimator::animateLabelToNumberInternal(float dt) {
    if (m_tickSound) {
        playBeeSound();
    }
    // A zero duration means "at once".
    const double share = m_duration > 0.0f ? static_cast<double>(dt) / m_duration : 1.0;
    // The slice follows the elapsed time: from 100 to 300 over 2 seconds, a tick of 0.01 adds 200
    // * 0.005 = 1.
    m_current += m_difference * share;
    // Reaching or passing the target ends the count; a count down therefore ends at once.
    if (m_current >= static_cast<double>(m_target)) {
        write(static_cast<double>(m_target));
        stop();
        return;
    }
    write(m_current);
}

void NumberAnimator::write(double value) {
    if (!m_label) {
        return;
    }
    // The target is written from the integer itself, since a double can't hold every value above
    // 2^53. Values in between are rounded down, so 299.9 shows as 299.
    const long long whole = value == static_cast<double>(m_target)
                                ? m_target
                                : static_cast<long long>(std::floor(value));
    m_label->setString(TextUtils::formatWithCommas(whole, -1));
    CommonModuleUtils::autofitString(m_label.get(), m_fittingSize, 0);
}

void NumberAnimator::playBeeSound() {
    SoundsHandler::getInstance().playSfx(TICK_SFX, false);
}

// Safe to repeat when nothing is running. m_target is kept, so getTarget() still gives the last
// target.
void NumberAnimator::stop() {
    if (m_animating) {
        getScheduler().unschedule(SCHEDULE_KEY, this);
        m_animating = false;
    }
    m_label.reset();
}
