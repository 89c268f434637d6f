#include "game/popup/GameModeLimitedTimePopup.h"

#include <cstdio>

#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/popup/PopupInput.h"
#include "game/sound/SoundsHandler.h"

namespace {

template <class T>
T* findWidget(engine::Node* parent, const char* name) {
    T* found = parent ? parent->getDescendantByName<T>(name) : nullptr;
    if (!found) {
        std::fprintf(stderr, "[popup] %s: no widget \"%s\" of the expected kind\n",
                     GameModeLimitedTimePopup::LAYOUT_FILE, name);
    }
    return found;
}

}  // namespace

bool GameModeLimitedTimePopup::init(const std::string& title, const std::string& description,
                                    const std::string& coins, const std::string& buttonTitle) {
    m_title = title;
    m_description = description;
    m_coins = coins;
    m_buttonTitle = buttonTitle;
    if (!loadLayout(LAYOUT_FILE)) {
        return false;
    }
    engine::Node* dialog = findWidget<engine::Node>(m_root.get(), "PnlDlg");
    if (!dialog) {
        return false;
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    dialog->setPosition(visible.width / 2, visible.height / 2);
    if (auto* label = findWidget<engine::Text>(dialog, "m_titleLabel")) {
        label->setString(title);
    }
    if (auto* label = findWidget<engine::Text>(dialog, "m_descriptionLabel")) {
        label->setString(description);
        CommonModuleUtils::autofitString(label);
    }
    if (auto* label = findWidget<engine::Text>(dialog, "m_coinsLabel")) {
        label->setString(coins);
    }
    m_actionButton = findWidget<engine::Button>(dialog, "rate_Button");
    m_closeButton = findWidget<engine::Button>(dialog, "m_closeButton");
    if (auto* label = findWidget<engine::Text>(m_actionButton, "m_buttonText")) {
        label->setString(buttonTitle);
    }
    for (engine::Button* button : {m_actionButton, m_closeButton}) {
        if (!button) {
            continue;
        }
        button->setClickSound(nullptr);
        button->addTouchEventListener(
            [this](engine::Widget* sender, engine::Widget::TouchEventType type) {
                if (type == engine::Widget::TouchEventType::Ended) {
                    onButtonTouched(sender);
                }
            });
    }
    // The back key closes the offer as its close button would.
    popup_input::addBackKeyListener(*this, [this] {
        if (m_closeButton) {
            onButtonTouched(m_closeButton);
        }
    });
    return true;
}

void GameModeLimitedTimePopup::onButtonTouched(engine::Widget* button) {
    if (m_closed) {
        return;
    }
    engine::RefPtr<GameModeLimitedTimePopup> self(this);
    SoundsHandler::getInstance().playSfx(SoundsHandler::BUTTON_CLICK_SFX, false);
    const LimitedTimePopupButtonType type = button == m_actionButton
                                                ? LimitedTimePopupButtonType::Action
                                                : LimitedTimePopupButtonType::Close;
    if (m_callback) {
        m_callback(type);
    } else {
        std::fprintf(stderr, "[popup] %s: pressed without a callback; closing\n", LAYOUT_FILE);
    }
    onClose();
}
