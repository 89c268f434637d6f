#include "game/popup/ExcitingPopup.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Sprite.h"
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
                     ExcitingPopup::LAYOUT_FILE, name);
    }
    return found;
}

engine::Text* buttonLabel(engine::Button* button) {
    return button ? findWidget<engine::Text>(button, "btnText") : nullptr;
}

void setAndFit(engine::Text* label, const std::string& text) {
    if (label) {
        label->setString(text);
        CommonModuleUtils::autofitString(label);
    }
}

void show(engine::Button* button, bool visible) {
    if (button) {
        button->setVisible(visible);
    }
}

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
    popup->setLocalizedStrings();
    popup->takePicture(picture);
    show(popup->m_okButton, true);
    show(popup->m_yesButton, false);
    show(popup->m_noButton, false);
    show(popup->m_crossButton, cancelable);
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
    show(popup->m_okButton, false);
    show(popup->m_yesButton, true);
    show(popup->m_noButton, true);
    show(popup->m_crossButton, cancelable);
    return popup;
}

bool ExcitingPopup::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    m_root = engine::LayoutLoader::tryCreateNode(LAYOUT_FILE);
    if (!m_root) {
        return false;
    }
    addChild(m_root);
    engine::Node* box = m_root->getDescendantByName("ExcitingPopup");
    if (!box) {
        std::fprintf(stderr, "[popup] %s: no node \"ExcitingPopup\"\n", LAYOUT_FILE);
        return false;
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    box->setPosition(visible.width / 2, visible.height / 2);

    m_shine = findWidget<engine::Node>(box, "ImgShine");
    m_titlePicture = findWidget<engine::Sprite>(box, "title");
    m_titleLabel = findWidget<engine::TextBMFont>(box, "congrax");
    m_descriptionLabel = findWidget<engine::Text>(box, "Description");
    m_okButton = findWidget<engine::Button>(box, "m_okButton");
    m_yesButton = findWidget<engine::Button>(box, "m_yesButton");
    m_noButton = findWidget<engine::Button>(box, "m_noButton");
    m_crossButton = findWidget<engine::Button>(box, "m_crossButton");

    if (m_shine) {
        m_shine->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.2f, 10.0f)));
    }
    for (engine::Button* button : {m_okButton, m_yesButton, m_noButton, m_crossButton}) {
        if (!button) {
            continue;
        }
        button->addTouchEventListener(
            [this](engine::Widget* sender, engine::Widget::TouchEventType type) {
                if (type == engine::Widget::TouchEventType::Ended) {
                    onButtonTouched(sender);
                }
            });
        button->setClickSound(nullptr);
    }
    show(m_crossButton, false);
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
    m_touchSwallower = popup_input::addTouchSwallower(*this);
}

void ExcitingPopup::onExit() {
    popup_input::removeListener(*this, m_touchSwallower);
    engine::Layer::onExit();
}

void ExcitingPopup::onButtonTouched(engine::Widget* button) {
    engine::RefPtr<ExcitingPopup> self(this);
    SoundsHandler::getInstance().playSfx(SoundsHandler::BUTTON_CLICK_SFX, false);
    if (m_delegate) {
        if (button == m_okButton || button == m_yesButton) {
            m_delegate->onOkButtonPressed(this);
        } else if (button == m_noButton) {
            m_delegate->onCancelButtonPressed(this);
        } else if (button == m_crossButton) {
            m_delegate->onCloseButtonPressed(this);
        }
    }
    removeFromParent();
}

void ExcitingPopup::onBackKey() {
    for (engine::Button* button : {m_crossButton, m_noButton}) {
        if (button && button->isVisible()) {
            onButtonTouched(button);
            return;
        }
    }
}
