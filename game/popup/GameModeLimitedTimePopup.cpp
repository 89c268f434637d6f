/*
 * Shows a timed offer with a title, description, coin text and two buttons, and reports how it was
 * left. init() fills the labels and routes both buttons and the back key into onButtonTouched(),
 * which turns the pressed widget into an answer, calls the callback and then closes. The callback
 * is looked up at press time, so it may be set after init().
 */
#include "game/popup/GameModeLimitedTimePopup.h"

#include <cstdio>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ScreenLayout.h"
#include "game/popup/PopupInput.h"
#include "game/sound/SoundsHandler.h"

bool GameModeLimitedTimePopup::init(const std::string& title, const std::string& description,
                                    const std::string& coins, const std::string& buttonTitle) {
    m_title = title;
    m_description = description;
    m_coins = coins;
    m_buttonTitle = buttonTitle;
    engine::Node* dialog = loadCentredBox(LAYOUT_FILE, "PnlDlg", false);
    if (!dialog) {
        return false;
    }
    const screen_layout::WidgetFinder widgets{LAYOUT_FILE, screen_layout::logToPopups};
    if (auto* label = widgets.find<engine::Text>(dialog, "m_titleLabel")) {
        label->setString(title);
    }
    if (auto* label = widgets.find<engine::Text>(dialog, "m_descriptionLabel")) {
        label->setString(description);
        // Fitting works on the label itself, so the text has to be set first.
        CommonModuleUtils::autofitString(label);
    }
    if (auto* label = widgets.find<engine::Text>(dialog, "m_coinsLabel")) {
        label->setString(coins);
    }
    m_actionButton = widgets.find<engine::Button>(dialog, "rate_Button");
    m_closeButton = widgets.find<engine::Button>(dialog, "m_closeButton");
    if (auto* label = widgets.find<engine::Text>(m_actionButton, "m_buttonText")) {
        label->setString(buttonTitle);
    }
    // Each button passes itself, which lets one handler tell them apart by pointer.
    for (engine::Button* button : {m_actionButton, m_closeButton}) {
        screen_layout::onTap(button, [this, button] { onButtonTouched(button); });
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
    // The callback may release the last outside hold on the popup, and onClose() still has to run
    // on it afterwards.
    engine::RefPtr<GameModeLimitedTimePopup> self(this);
    SoundsHandler::getInstance().playSfx(SoundsHandler::BUTTON_CLICK_SFX, false);
    // Anything other than the action button counts as Close, so the back key, which passes
    // m_closeButton, gives the same answer as the cross.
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
