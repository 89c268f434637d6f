/*
 * Raises two amounts by fixed steps per tick() until their sum reaches the total.
 */
#include "game/modules/WheelScoreCounter.h"

#include <algorithm>

WheelScoreCounter::WheelScoreCounter(int prize, int levelBonus)
    : m_prize(std::max(prize, 0)),
      m_levelBonus(std::max(levelBonus, 0)),
      // At least one coin a tick, so a small total still finishes counting.
      m_spinStep(std::max((m_prize + m_levelBonus) / 40, 1)),
      m_levelStep(std::max(m_levelBonus / 30, 1)) {}

bool WheelScoreCounter::tick() {
    if (m_finished) {
        return false;
    }
    // Each amount stops at its own target. With 50000 and 3000 the steps are 1325 and 100, so the
    // bonus is full after 30 ticks, the prize after 38.
    m_spinShown = std::min(m_spinShown + m_spinStep, m_prize);
    m_levelShown = std::min(m_levelShown + m_levelStep, m_levelBonus);
    m_grandShown = m_spinShown + m_levelShown;
    if (m_grandShown >= getGrandTotal()) {
        m_grandShown = getGrandTotal();
        m_finished = true;
    }
    return !m_finished;
}
