/*
 * Builds a message box from its layout, fills it and closes it on an answer. init() finds the
 * widgets, wires the buttons to one handler and hides them; a factory then stores the texts,
 * writes them out with setLocalizedStrings() and shows the buttons it needs. A tap and the back
 * key both end in onButtonTouched(), which passes the receiver and the buttons to the shared
 * answer code. The setters only store text, so a later change needs setLocalizedStrings() again to
 * be seen.
 */
#include "game/popup/NormalPopup.h"

#include <cstdio>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ScreenLayout.h"
#include "game/popup/MessageBoxAnswer.h"
#include "game/popup/PopupInput.h"

namespace {

using screen_layout::setText;

// The label fits its button's box less 18 points each side, measured in the label's scale.
void fitButtonLabel(engine::Text* label, engine::Button* button) {
    if (!label || !button) {
        return;
    }
    const engine::Size box = button->getBoundingBox().size;
    CommonModuleUtils::autofitString(
        label, engine::Size(box.width * label->getScaleX(), box.height * label->getScaleY()), 18);
}

}  // namespace

engine::RefPtr<NormalPopup> NormalPopup::createInfoPopup(const std::string& title,
                                                         const std::string& text) {
    engine::RefPtr<NormalPopup> popup = engine::createInitialized<NormalPopup>();
    // Null when init() failed, for instance because the layout has no box node; callers must check
    // for it.
    if (!popup) {
        return nullptr;
    }
    popup->setTitle(title);
    popup->setMessageDescription(text);
    popup->setIsCancelable(true);
    popup->setLocalizedStrings();
    // init() hid the buttons, so the cross is the only one on offer here.
    screen_layout::setVisible(popup->m_closeButton, true);
    return popup;
}

engine::RefPtr<NormalPopup> NormalPopup::createSingleButtonPopup(const std::string& title,
                                                                 const std::string& text,
                                                                 const std::string& buttonText,
                                                                 bool cancelable) {
    engine::RefPtr<NormalPopup> popup = engine::createInitialized<NormalPopup>();
    if (!popup) {
        return nullptr;
    }
    popup->setTitle(title);
    popup->setMessageDescription(text);
    popup->setNeutralButtonText(buttonText);
    popup->setIsCancelable(cancelable);
    popup->setLocalizedStrings();
    screen_layout::setVisible(popup->m_okButton, true);
    // Without the cross the back key still works: it falls through to the ok button.
    screen_layout::setVisible(popup->m_closeButton, cancelable);
    return popup;
}

engine::RefPtr<NormalPopup> NormalPopup::createDoubleButtonPopup(const std::string& title,
                                                                 const std::string& text,
                                                                 const std::string& positiveText,
                                                                 const std::string& negativeText,
                                                                 bool cancelable) {
    engine::RefPtr<NormalPopup> popup = engine::createInitialized<NormalPopup>();
    if (!popup) {
        return nullptr;
    }
    popup->setTitle(title);
    popup->setMessageDescription(text);
    popup->setPositiveButtonText(positiveText);
    popup->setNegativeButtonText(negativeText);
    popup->setIsCancelable(cancelable);
    popup->setLocalizedStrings();
    screen_layout::setVisible(popup->m_yesButton, true);
    screen_layout::setVisible(popup->m_noButton, true);
    screen_layout::setVisible(popup->m_closeButton, cancelable);
    return popup;
}

bool NormalPopup::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    m_root = screen_layout::addLayout(*this, LAYOUT_FILE);
    if (!m_root) {
        return false;
    }
    engine::Node* box = m_root->getDescendantByName("NormalPopup");
    // The box is required, while a label or button that is missing stays null and is checked where
    // it is used.
    if (!box) {
        std::fprintf(stderr, "[popup] %s: no node \"NormalPopup\"\n", LAYOUT_FILE);
        return false;
    }
    screen_layout::centreOnScreen(box);

    const screen_layout::WidgetFinder widgets{LAYOUT_FILE, screen_layout::logToPopups};
    m_titleLabel = widgets.find<engine::TextBMFont>(box, "common_popup_title");
    m_descriptionLabel = widgets.find<engine::Text>(box, "common_popup_desc");
    m_okButton = widgets.find<engine::Button>(box, "Btn_Ok");
    m_okText = widgets.find<engine::Text>(m_okButton, "btn_ok_text");
    m_yesButton = widgets.find<engine::Button>(box, "Btn_Yes");
    m_yesText = widgets.find<engine::Text>(m_yesButton, "btn_yes_text");
    m_noButton = widgets.find<engine::Button>(box, "Btn_No");
    m_noText = widgets.find<engine::Text>(m_noButton, "btn_no_text");
    m_closeButton = widgets.find<engine::Button>(box, "Btn_close");

    for (engine::Button* button : {m_okButton, m_yesButton, m_noButton, m_closeButton}) {
        // The popup plays the click itself, once, whatever the game's default button sound.
        screen_layout::onTap(button, [this, button] { onButtonTouched(button); });
        // Hidden until a factory shows it. onBackKey() also reads this state to tell which answers
        // are on offer.
        screen_layout::setVisible(button, false);
    }
    popup_input::addBackKeyListener(*this, [this] { onBackKey(); });
    return true;
}

// The texts go in first, since the fitting that follows depends on what the labels hold. A button
// text that was not set is written as an empty string, and its button stays hidden.
void NormalPopup::setLocalizedStrings() {
    setText(m_titleLabel, m_title);
    setText(m_descriptionLabel, m_description);
    setText(m_yesText, m_positiveText);
    setText(m_noText, m_negativeText);
    setText(m_okText, m_neutralText);
    if (m_titleLabel) {
        CommonModuleUtils::autofitString(m_titleLabel);
    }
    if (m_descriptionLabel) {
        CommonModuleUtils::autofitString(m_descriptionLabel);
    }
    fitButtonLabel(m_yesText, m_yesButton);
    fitButtonLabel(m_noText, m_noButton);
    fitButtonLabel(m_okText, m_okButton);
}

void NormalPopup::onEnter() {
    engine::Layer::onEnter();
    // Added on entering and removed in onExit(), so touches are held back only while the popup is
    // on screen.
    m_touchSwallower = popup_input::addTouchSwallower(*this);
}

void NormalPopup::onExit() {
    popup_input::removeListener(*this, m_touchSwallower);
    engine::Layer::onExit();
}

void NormalPopup::onButtonTouched(engine::Widget* button) {
    // The popup may be released by this call, so nothing may use its members afterwards.
    message_box::answerAndClose(*this, m_delegate,
                                {m_okButton, m_yesButton, m_noButton, m_closeButton}, button);
}

void NormalPopup::onBackKey() {
    // The first visible button answers, with the cross and the refusal tried early: a yes/no box
    // without a cross answers no, and a single-button box without one answers ok.
    for (engine::Button* button : {m_closeButton, m_noButton, m_okButton, m_yesButton}) {
        if (button && button->isVisible()) {
            onButtonTouched(button);
            // One key press gives one answer, so the search must stop here.
            return;
        }
    }
}
