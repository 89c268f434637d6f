#pragma once

#include "game/modulecommon/RateModule.h"

// The steps of one rate popup, apart from its view: the view shows the stage it is told and
// passes on its buttons; the flow ends exactly once, through the module's actions.
//
// Normal mode: stage 0 asks "rate?"; yes leads to stage 1 (its button rates), no to stage 2 (its
// button sends feedback). Cancelling stage 1 or 2 closes; the close button puts the prompt off.
// Black-hat mode: one limited-time offer; its button 2 rates, anything else closes.
class RatePromptFlow {
public:
    enum eStage { STAGE_ASK = 0, STAGE_RATE = 1, STAGE_FEEDBACK = 2, STAGE_ENDED = 3 };

    RatePromptFlow(bool blackHat, RateModule::CloseCallback close);

    bool isBlackHat() const { return m_blackHat; }
    eStage getStage() const { return m_stage; }

    void yes();
    void no();
    // The single button of stage 1 or 2.
    void confirm();
    void cancel();
    void close();
    // Black-hat mode's buttons (2 rates).
    void blackHatButton(int button);

private:
    void end() { m_stage = STAGE_ENDED; }

    bool m_blackHat;
    RateModule::CloseCallback m_close;
    eStage m_stage = STAGE_ASK;
};
