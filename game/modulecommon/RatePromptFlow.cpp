/*
 * Moves one rate popup from its question to its ending. Each button call checks the mode and stage
 * first and does nothing when they don't fit, so a tap after the ending has no effect. Every
 * ending passes the stored callback on to RateModule.
 */
#include "game/modulecommon/RatePromptFlow.h"

RatePromptFlow::RatePromptFlow(bool blackHat, RateModule::CloseCallback close)
    : m_blackHat(blackHat), m_close(std::move(close)) {}

void RatePromptFlow::yes() {
    if (!m_blackHat && m_stage == STAGE_ASK) {
        m_stage = STAGE_RATE;
    }
}

void RatePromptFlow::no() {
    if (!m_blackHat && m_stage == STAGE_ASK) {
        m_stage = STAGE_FEEDBACK;
    }
}

void RatePromptFlow::confirm() {
    if (m_blackHat) {
        return;
    }
    if (m_stage == STAGE_RATE) {
        // The stage changes before the module runs, so a callback that re-enters this flow finds
        // it ended and can't start a second ending.
        end();
        RateModule::getInstance()->rate(false, m_close);
    } else if (m_stage == STAGE_FEEDBACK) {
        end();
        RateModule::getInstance()->sendFeedback(m_close);
    }
}

// In normal mode a cancel at stage 0 only moves to stage 2; a second cancel then closes with (1,
// 0).
void RatePromptFlow::cancel() {
    if (m_stage == STAGE_ENDED) {
        return;
    }
    if (!m_blackHat && m_stage == STAGE_ASK) {
        // The ask popup's cancel is its "no".
        no();
        return;
    }
    end();
    RateModule::closeWith(m_close, RATE_POPUP_CLOSED, 0);
}

void RatePromptFlow::close() {
    if (m_stage == STAGE_ENDED) {
        return;
    }
    end();
    RateModule::getInstance()->putOff(m_close);
}

void RatePromptFlow::blackHatButton(int button) {
    if (!m_blackHat || m_stage == STAGE_ENDED) {
        return;
    }
    end();
    if (button == 2) {
        RateModule::getInstance()->rate(true, m_close);
    } else {
        RateModule::closeWith(m_close, RATE_POPUP_CLOSED, 0);
    }
}
