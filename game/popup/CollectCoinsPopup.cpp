/*
 * Shows the coins just earned and pays them into the player's credits once. init() binds the
 * layout's widgets and routes both buttons to collect(), where the header also sends the back key.
 * collect() sets m_collected, starts the closing timers, posts the coin flight and books the
 * credits; onCloseDialog() then runs the close callback and removes the popup.
 */
#include "game/popup/CollectCoinsPopup.h"

#include "game/app/CoinAnimationRequest.h"
#include "game/app/TextUtils.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/modules/screens/ScreenWidgets.h"
#include "game/sound/SoundsHandler.h"

using module_screens::findWidget;

engine::RefPtr<CollectCoinsPopup> CollectCoinsPopup::create(PlayerProgressManager& progress,
                                                            int amount, CloseCallback onClose) {
    auto popup = engine::RefPtr<CollectCoinsPopup>::adopt(
        new CollectCoinsPopup(progress, amount, std::move(onClose)));
    return initOrDrop(*popup) ? popup : nullptr;
}

bool CollectCoinsPopup::init() {
    if (!engine::Layer::init() || !loadLayout(LAYOUT_FILE)) {
        return false;
    }
    engine::Node* content = findWidget<engine::Node>(m_root, "content", LAYOUT_FILE);
    m_collectButton = findWidget<engine::Button>(content, "collectButton", LAYOUT_FILE);
    if (!content || !m_collectButton) {
        // Without its collect button the coins could not be had: not shown at all.
        return false;
    }
    screen_layout::centreOnScreen(content);
    // The close button is optional, unlike the two widgets checked above, so collect() tests it
    // for null before disabling it.
    m_closeButton = findWidget<engine::Button>(content, "closeButton", LAYOUT_FILE);
    module_screens::setLocalizedText(
        findWidget<engine::Text>(m_collectButton, "collectBtnTitle", LAYOUT_FILE),
        "COLLECT_COINS_POPUP/COLLECT", LAYOUT_FILE);
    module_screens::setLocalizedText(
        findWidget<engine::Text>(content, "congratulationsText", LAYOUT_FILE),
        "COLLECT_COINS_POPUP/TITLE", LAYOUT_FILE);
    module_screens::setLocalizedText(
        findWidget<engine::Text>(content, "youJustEarnedTxt", LAYOUT_FILE),
        "COLLECT_COINS_POPUP/DESCRIPTION", LAYOUT_FILE);
    // Without a localized pattern for the amount, the formatted number is shown on its own.
    const std::string amount = TextUtils::formatWithCommas(m_amount, -1);
    module_screens::setTextFittedInto(
        findWidget<engine::Text>(content, "coinsAmountTxt", LAYOUT_FILE),
        LocalizationHandler::hasKey("COLLECT_COINS_POPUP/COINS_AMOUNT")
            ? LocalizationHandler::getLocalizedValue("COLLECT_COINS_POPUP/COINS_AMOUNT", {amount})
            : amount,
        findWidget<engine::Node>(content, "coinsAmountBounds", LAYOUT_FILE), 0);
    module_screens::onTap(m_collectButton, [this] { collect(); });
    module_screens::onTap(m_closeButton, [this] { collect(); });
    return true;
}

void CollectCoinsPopup::collect() {
    // A second tap or back key can arrive while the popup waits to close; the flag is set before
    // anything else happens, so it cannot pay again.
    if (m_collected) {
        return;
    }
    m_collected = true;
    SoundsHandler::getInstance().playButtonClickSfx();
    // The timers run one after the other: 0.6 s, then 0.1 s more, so closing comes 0.7 s after the
    // tap.
    scheduleOnce([this](float) { scheduleOnce([this](float) { onCloseDialog(); }, 0.1f, "close"); },
                 0.6f, "animationCompleted");
    postCoinFlight(*this, *m_collectButton, {.coinImageName = COIN_IMAGE});
    // A zero or negative amount books nothing, yet the popup still closes as usual.
    if (m_amount > 0) {
        m_progress.changeCreditsBy(m_amount, false, true);
    }
    m_collectButton->setEnabled(false);
    if (m_closeButton) {
        m_closeButton->setEnabled(false);
    }
}

void CollectCoinsPopup::onCloseDialog() {
    // This reference keeps the popup alive until removeFromParent() has returned, even if the
    // callback or the removal drops the last other one.
    engine::RefPtr<CollectCoinsPopup> self(this);
    callClose();
    removeFromParent();
}
