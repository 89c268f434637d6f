#include "game/popup/NormalPopup.h"

#include <cstdio>

#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/popup/IPopupCallback.h"
#include "game/popup/PopupInput.h"
#include "game/sound/SoundsHandler.h"

namespace {

template <class T>
T* findWidget(engine::Node* parent, const char* name) {
    T* found = parent ? parent->getDescendantByName<T>(name) : nullptr;
    if (!found) {
        std::fprintf(stderr, "[popup] %s: no widget \"%s\" of the expected kind\n",
                     NormalPopup::LAYOUT_FILE, name);
    }
    return found;
}

void setText(engine::Text* label, const std::string& text) {
    if (label) {
        label->setString(text);
    }
}

// The label fits its button's box less 18 points each side, measured in the label's scale.
void fitButtonLabel(engine::Text* label, engine::Button* button) {
    if (!label || !button) {
        return;
    }
    const engine::Size box = button->getBoundingBox().size;
    CommonModuleUtils::autofitString(
        label, engine::Size(box.width * label->getScaleX(), box.height * label->getScaleY()), 18);
}

void show(engine::Button* button, bool visible) {
    if (button) {
        button->setVisible(visible);
    }
}

}  // namespace

engine::RefPtr<NormalPopup> NormalPopup::createInfoPopup(const std::string& title,
                                                         const std::string& text) {
    engine::RefPtr<NormalPopup> popup = engine::createInitialized<NormalPopup>();
    if (!popup) {
        return nullptr;
    }
    popup->setTitle(title);
    popup->setMessageDescription(text);
    popup->setIsCancelable(true);
    popup->setLocalizedStrings();
    show(popup->m_closeButton, true);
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
    show(popup->m_okButton, true);
    show(popup->m_closeButton, cancelable);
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
    show(popup->m_yesButton, true);
    show(popup->m_noButton, true);
    show(popup->m_closeButton, cancelable);
    return popup;
}

bool NormalPopup::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    m_root = engine::LayoutLoader::tryCreateNode(LAYOUT_FILE);
    if (!m_root) {
        return false;
    }
    addChild(m_root);
    engine::Node* box = m_root->getDescendantByName("NormalPopup");
    if (!box) {
        std::fprintf(stderr, "[popup] %s: no node \"NormalPopup\"\n", LAYOUT_FILE);
        return false;
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    box->setPosition(visible.width / 2, visible.height / 2);

    m_titleLabel = findWidget<engine::TextBMFont>(box, "common_popup_title");
    m_descriptionLabel = findWidget<engine::Text>(box, "common_popup_desc");
    m_okButton = findWidget<engine::Button>(box, "Btn_Ok");
    m_okText = findWidget<engine::Text>(m_okButton, "btn_ok_text");
    m_yesButton = findWidget<engine::Button>(box, "Btn_Yes");
    m_yesText = findWidget<engine::Text>(m_yesButton, "btn_yes_text");
    m_noButton = findWidget<engine::Button>(box, "Btn_No");
    m_noText = findWidget<engine::Text>(m_noButton, "btn_no_text");
    m_closeButton = findWidget<engine::Button>(box, "Btn_close");

    for (engine::Button* button : {m_okButton, m_yesButton, m_noButton, m_closeButton}) {
        if (!button) {
            continue;
        }
        button->addTouchEventListener(
            [this](engine::Widget* sender, engine::Widget::TouchEventType type) {
                if (type == engine::Widget::TouchEventType::Ended) {
                    onButtonTouched(sender);
                }
            });
        // The popup plays the click itself, once, whatever the game's default button sound.
        button->setClickSound(nullptr);
        button->setVisible(false);
    }
    popup_input::addBackKeyListener(*this, [this] { onBackKey(); });
    return true;
}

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
    m_touchSwallower = popup_input::addTouchSwallower(*this);
}

void NormalPopup::onExit() {
    popup_input::removeListener(*this, m_touchSwallower);
    engine::Layer::onExit();
}

void NormalPopup::onButtonTouched(engine::Widget* button) {
    // The receiver may drop its last hold on us; we stay alive until we have removed ourselves.
    engine::RefPtr<NormalPopup> self(this);
    SoundsHandler::getInstance().playSfx(SoundsHandler::BUTTON_CLICK_SFX, false);
    if (m_delegate) {
        if (button == m_okButton || button == m_yesButton) {
            m_delegate->onOkButtonPressed(this);
        } else if (button == m_noButton) {
            m_delegate->onCancelButtonPressed(this);
        } else if (button == m_closeButton) {
            m_delegate->onCloseButtonPressed(this);
        }
    }
    removeFromParent();
}

void NormalPopup::onBackKey() {
    for (engine::Button* button : {m_closeButton, m_noButton, m_okButton, m_yesButton}) {
        if (button && button->isVisible()) {
            onButtonTouched(button);
            return;
        }
    }
}
