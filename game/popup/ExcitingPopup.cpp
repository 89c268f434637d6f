/*
 * Shows a message box with a picture, a title, a text and either one neutral button or a yes/no
 * pair. Both factories run init() to bind the widgets, store the texts, copy them into the labels
 * and then choose which buttons are visible. A tap on any button, or a back key mapped to a
 * visible one, ends in onButtonTouched(), which hands the delegate and the pressed button to the
 * shared answer-and-close helper. Touch swallowing lasts from onEnter() to onExit().
 */
#include "game/popup/ExcitingPopup.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/render/Texture.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/modulecommon/ScreenLayout.h"
#include "game/popup/MessageBoxAnswer.h"
#include "game/popup/PopupInput.h"

namespace {

const screen_layout::WidgetFinder WIDGETS{ExcitingPopup::LAYOUT_FILE, screen_layout::logToPopups};

// A button missing from the layout gives a null label rather than a search below a null node.
engine::Text* buttonLabel(engine::Button* button) {
    return button ? WIDGETS.find<engine::Text>(button, "btnText") : nullptr;
}

using screen_layout::setAndFit;

}  // namespace

engine::RefPtr<ExcitingPopup> ExcitingPopup::createSingleButtonPopup(engine::Sprite* picture,
                                                                     const std::string& title,
                                                                     const std::string& text,
                                                                     const std::string& buttonText,
                                                                     bool cancelable) {
    engine::RefPtr<ExcitingPopup> popup = engine::createInitialized<ExcitingPopup>();
    if (!popup) {
        return nullptr;
    }
    popup->setTitle(title);
    popup->setDescriptionString(text);
    popup->setNeutralButtonText(buttonText);
    popup->setIsCancelable(cancelable);
    // The setters above only store their strings, so this call must follow them to bring the texts
    // onto the labels. Changing a text later needs another call.
    popup->setLocalizedStrings();
    popup->takePicture(picture);
    // Visibility is more than looks here: onBackKey() picks its button by it. With cancelable
    // false, neither the cross nor the no button is visible, and the back key does nothing.
    screen_layout::setVisible(popup->m_okButton, true);
    screen_layout::setVisible(popup->m_yesButton, false);
    screen_layout::setVisible(popup->m_noButton, false);
    screen_layout::setVisible(popup->m_crossButton, cancelable);
    return popup;
}

engine::RefPtr<ExcitingPopup> ExcitingPopup::createDoubleButtonPopup(
    engine::Sprite* picture, const std::string& title, const std::string& text,
    const std::string& positiveText, const std::string& negativeText, bool cancelable) {
    engine::RefPtr<ExcitingPopup> popup = engine::createInitialized<ExcitingPopup>();
    if (!popup) {
        return nullptr;
    }
    popup->setTitle(title);
    popup->setDescriptionString(text);
    popup->setPositiveButtonText(positiveText);
    popup->setNegativeButtonText(negativeText);
    popup->setIsCancelable(cancelable);
    popup->setLocalizedStrings();
    popup->takePicture(picture);
    // The no button is visible whatever cancelable says, so the back key still answers with it
    // when the cross is hidden.
    screen_layout::setVisible(popup->m_okButton, false);
    screen_layout::setVisible(popup->m_yesButton, true);
    screen_layout::setVisible(popup->m_noButton, true);
    screen_layout::setVisible(popup->m_crossButton, cancelable);
    return popup;
}

bool ExcitingPopup::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    m_root = screen_layout::addLayout(*this, LAYOUT_FILE);
    if (!m_root) {
        return false;
    }
    // Only the layout and this box node are required. The other widgets are looked up one by one,
    // and a missing one does not make init() fail.
    engine::Node* box = m_root->getDescendantByName("ExcitingPopup");
    if (!box) {
        std::fprintf(stderr, "[popup] %s: no node \"ExcitingPopup\"\n", LAYOUT_FILE);
        return false;
    }
    screen_layout::centreOnScreen(box);

    m_shine = WIDGETS.find<engine::Node>(box, "ImgShine");
    m_titlePicture = WIDGETS.find<engine::Sprite>(box, "title");
    m_titleLabel = WIDGETS.find<engine::TextBMFont>(box, "congrax");
    m_descriptionLabel = WIDGETS.find<engine::Text>(box, "Description");
    m_okButton = WIDGETS.find<engine::Button>(box, "m_okButton");
    m_yesButton = WIDGETS.find<engine::Button>(box, "m_yesButton");
    m_noButton = WIDGETS.find<engine::Button>(box, "m_noButton");
    m_crossButton = WIDGETS.find<engine::Button>(box, "m_crossButton");

    if (m_shine) {
        // The turn is relative, so repeating it carries on from the last angle: 10 degrees per 0.2
        // s is a full turn in 7.2 s.
        m_shine->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.2f, 10.0f)));
    }
    for (engine::Button* button : {m_okButton, m_yesButton, m_noButton, m_crossButton}) {
        // The button pointer is captured by value because the handler outlives the loop variable.
        screen_layout::onTap(button, [this, button] { onButtonTouched(button); });
    }
    // The cross starts hidden; the factories show it again for a cancelable popup.
    screen_layout::setVisible(m_crossButton, false);
    popup_input::addBackKeyListener(*this, [this] { onBackKey(); });
    return true;
}

void ExcitingPopup::setLocalizedStrings() {
    if (m_titleLabel) {
        m_titleLabel->setString(m_title);
    }
    setAndFit(m_descriptionLabel, m_description);
    setAndFit(buttonLabel(m_okButton), m_neutralText);
    setAndFit(buttonLabel(m_yesButton), m_positiveText);
    setAndFit(buttonLabel(m_noButton), m_negativeText);
}

// Borrows only the look of the picture: its texture and scale go to the layout's own sprite, and
// the picture itself is neither kept nor added as a child. The scale is copied even when the
// picture has no texture.
void ExcitingPopup::takePicture(engine::Sprite* picture) {
    if (!picture || !m_titlePicture) {
        return;
    }
    if (engine::Texture* texture = picture->getTexture()) {
        m_titlePicture->setTexture(engine::RefPtr<engine::Texture>(texture));
    }
    m_titlePicture->setScale(picture->getScaleX(), picture->getScaleY());
}

void ExcitingPopup::onEnter() {
    engine::Layer::onEnter();
    // The listener id is kept so that onExit() can remove exactly this listener; each new entry
    // registers a fresh one.
    m_touchSwallower = popup_input::addTouchSwallower(*this);
}

void ExcitingPopup::onExit() {
    popup_input::removeListener(*this, m_touchSwallower);
    engine::Layer::onExit();
}

void ExcitingPopup::onButtonTouched(engine::Widget* button) {
    // m_delegate is null unless setDelegate() was called after creation.
    message_box::answerAndClose(*this, m_delegate,
                                {m_okButton, m_yesButton, m_noButton, m_crossButton}, button);
}

void ExcitingPopup::onBackKey() {
    // The cross comes first, so a cancelable yes/no box answers the back key with the cross, not
    // with no.
    for (engine::Button* button : {m_crossButton, m_noButton}) {
        if (button && button->isVisible()) {
            onButtonTouched(button);
            return;
        }
    }
}
