/*
 * Runs the rate prompt as a loop between a flow object, which holds the stage, and this layer,
 * which shows the box for it. A button press first moves the flow on, then afterButton() reads the
 * new stage and either shows the next box or schedules the layer's removal. For example, "Not
 * Really" on the ask box calls cancel(), the flow moves to feedback, and showStage() puts up the
 * "We Are Sorry" box. In black-hat mode a single offer popup takes the place of the staged boxes.
 */
#include "game/popup/RatePopup.h"

#include "game/modulecommon/ModuleLog.h"
#include "game/popup/GameModeLimitedTimePopup.h"
#include "game/popup/NormalPopup.h"
#include "game/popup/PopupInput.h"
#include "game/popup/PromptTexts.h"
#include "game/popup/TemplatePopup.h"

engine::RefPtr<RatePopup> RatePopup::create(bool blackHat, RateModule::CloseCallback close) {
    return engine::createInitialized<RatePopup>(blackHat, std::move(close));
}

// Refuses a null parent before creating anything, so in that case the close callback is never
// handed to a flow.
bool RatePopup::present(engine::Node* parent, bool blackHat,
                        const RateModule::CloseCallback& close) {
    if (!parent) {
        return false;
    }
    engine::RefPtr<RatePopup> popup = create(blackHat, close);
    if (!popup) {
        return false;
    }
    parent->addChild(popup);
    return true;
}

bool RatePopup::init(bool blackHat, RateModule::CloseCallback close) {
    if (!engine::Layer::init()) {
        return false;
    }
    setName("RatePopup");
    // The flow must exist before showStage(), which asks it for the mode and the stage.
    m_flow = std::make_unique<RatePromptFlow>(blackHat, std::move(close));
    // The first box is built during init, so a layout that fails to load makes the whole creation
    // fail instead of leaving an empty layer that swallows touches.
    if (!showStage()) {
        modulecommon::logModuleLine("rate prompt: its popup layout cannot be loaded");
        return false;
    }
    popup_input::addBackKeyListener(*this, [this] {
        // The stage popups answer the back key themselves; this only ends a prompt whose
        // message box is already gone.
        if (!m_stagePopup && m_flow->getStage() != RatePromptFlow::STAGE_ENDED) {
            m_flow->cancel();
            afterButton();
        }
    });
    return true;
}

// Builds the popup for the flow's current stage and adds it as a child. It returns false when the
// flow has ended or the popup cannot be built; callers tell the two apart by asking the flow for
// its stage.
bool RatePopup::showStage() {
    engine::RefPtr<engine::Node> shown;
    if (m_flow->isBlackHat()) {
        // The offer reports through a lambda instead of the delegate, and its button type reaches
        // the flow as a plain integer, so the enum's values must agree with what blackHatButton()
        // expects.
        shown = TemplatePopup::createLimitedTimePopup(
            "Limited Time Offer", "Write a review in the App Store to receive", "100,000 Coins",
            "RATE", [this](LimitedTimePopupButtonType type) {
                m_flow->blackHatButton(static_cast<int>(type));
                afterButton();
            });
    } else {
        engine::RefPtr<NormalPopup> box;
        switch (m_flow->getStage()) {
            case RatePromptFlow::STAGE_ASK:
                box = NormalPopup::createDoubleButtonPopup(
                    promptText("rate_title", "Enjoying the Game?"),
                    promptText("rate_desc", "Are you having fun spinning the reels?"),
                    promptText("rate_yes_text", "Yes!"), promptText("rate_no_text", "Not Really"),
                    true);
                break;
            case RatePromptFlow::STAGE_RATE:
                box = NormalPopup::createSingleButtonPopup(
                    promptText("rate_yespopup_title", "Thank You!"),
                    promptText("rate_yespopup_desc", "Would you take a moment to rate us?"),
                    promptText("rate_yespopup_feedback_text", "Rate Now"), true);
                break;
            case RatePromptFlow::STAGE_FEEDBACK:
                box = NormalPopup::createSingleButtonPopup(
                    promptText("rate_nopopup_title", "We Are Sorry"),
                    promptText("rate_nopopup_desc", "Tell us what we can do better."),
                    promptText("rate_feedback_text", "Send Feedback"), true);
                break;
            case RatePromptFlow::STAGE_ENDED:
                return false;
        }
        if (box) {
            // This layer is the receiver for every staged box, so the handlers below go by the
            // flow's stage to know which box was pressed.
            box->setDelegate(this);
        }
        shown = box;
    }
    if (!shown) {
        m_stagePopup = nullptr;
        return false;
    }
    // A plain pointer that owns nothing; the child list keeps the box alive, which is why
    // afterButton() clears it before the box goes away.
    m_stagePopup = shown.get();
    addChild(shown);
    return true;
}

// The same Ok button means "Yes!" on the ask box, and "Rate Now" or "Send Feedback" on the later
// ones, hence the choice by stage.
void RatePopup::onOkButtonPressed(engine::Node* /*popup*/) {
    if (m_flow->getStage() == RatePromptFlow::STAGE_ASK) {
        m_flow->yes();
    } else {
        m_flow->confirm();
    }
    afterButton();
}

void RatePopup::onCancelButtonPressed(engine::Node* /*popup*/) {
    m_flow->cancel();
    afterButton();
}

void RatePopup::onCloseButtonPressed(engine::Node* /*popup*/) {
    m_flow->close();
    afterButton();
}

void RatePopup::afterButton() {
    // The pressed message box removes itself right after this call.
    m_stagePopup = nullptr;
    // showStage() runs only while the flow is still going. If it succeeds the layer stays for the
    // next box; otherwise control falls through to the removal.
    if (m_flow->getStage() != RatePromptFlow::STAGE_ENDED && showStage()) {
        return;
    }
    if (m_flow->getStage() != RatePromptFlow::STAGE_ENDED) {
        // The next message box cannot be built: the prompt ends as if cancelled (the ask
        // stage's cancel moves on to feedback, whose cancel ends it).
        while (m_flow->getStage() != RatePromptFlow::STAGE_ENDED) {
            m_flow->cancel();
        }
    }
    // Not now: the pressed box is still in its handler and is our child.
    scheduleOnce([this](float) { removeFromParent(); }, 0.0f, "RatePopup.leave");
}

// The swallower is added on each entry and removed in onExit(), so it takes touches only while the
// layer is on screen.
void RatePopup::onEnter() {
    engine::Layer::onEnter();
    m_touchSwallower = popup_input::addTouchSwallower(*this);
}

void RatePopup::onExit() {
    popup_input::removeListener(*this, m_touchSwallower);
    engine::Layer::onExit();
}
