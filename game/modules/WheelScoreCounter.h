#pragma once

// The wheel's collect popup counting its amounts up, one tick every TICK_SECONDS: the spin
// bonus and the level bonus rise towards their targets and the grand total shows their sum.
class WheelScoreCounter {
public:
    static constexpr float TICK_SECONDS = 0.07f;

    WheelScoreCounter(int prize, int levelBonus);

    // One tick; false once the grand total is shown (the counting stops).
    bool tick();

    int getSpinShown() const { return m_spinShown; }
    int getLevelShown() const { return m_levelShown; }
    int getGrandShown() const { return m_grandShown; }
    int getGrandTotal() const { return m_prize + m_levelBonus; }
    bool isFinished() const { return m_finished; }

private:
    int m_prize;
    int m_levelBonus;
    int m_spinStep;
    int m_levelStep;
    int m_spinShown = 0;
    int m_levelShown = 0;
    int m_grandShown = 0;
    bool m_finished = false;
};
