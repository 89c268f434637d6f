/*
 * Shows the bought bundle's coins and hands them to the collect callback once. init sends both the
 * collect button and the back key to collectReward; onExit is the other way out, for a screen
 * removed early. Both end in answer(), where m_collected lets the first caller through and turns
 * later ones away.
 */
#include "game/modules/screens/PurchaseSuccessUI.h"

#include "engine/actions/Actions.h"
#include "game/app/CoinAnimationRequest.h"
#include "game/app/TextUtils.h"
#include "game/modules/screens/ScreenWidgets.h"
#include "game/popup/PopupInput.h"
#include "game/sound/SoundsHandler.h"

using module_screens::findWidget;

engine::RefPtr<PurchaseSuccessUI> PurchaseSuccessUI::create(const ShopItemModel& item,
                                                            CollectCallback collect) {
    auto screen =
        engine::RefPtr<PurchaseSuccessUI>::adopt(new PurchaseSuccessUI(item, std::move(collect)));
    // On failure the callback is dropped uncalled, since only collectReward and onExit answer;
    // ShopUI::purchaseFinished sees the null and pays the coins itself.
    return screen->init() ? screen : nullptr;
}

bool PurchaseSuccessUI::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    engine::Node* background = screen_layout::addCentredBox(*this, {LAYOUT_FILE}, "bg",
                                                            screen_layout::RootSize::VisibleScreen);
    if (!background) {
        return false;
    }
    module_screens::setLocalizedText(
        findWidget<engine::Text>(background, "title_label", LAYOUT_FILE), "shop_success",
        LAYOUT_FILE);
    module_screens::setLocalizedText(
        findWidget<engine::Text>(background, "message_label", LAYOUT_FILE), "shop_success_text",
        LAYOUT_FILE);
    module_screens::setTextFittedInto(
        findWidget<engine::Text>(background, "credit_label", LAYOUT_FILE),
        TextUtils::formatWithCommas(m_item.rewardAmount, -1),
        findWidget<engine::Node>(background, "creditLabelBounds", LAYOUT_FILE), 0);
    m_collectButton = findWidget<engine::Button>(background, "collect_btn", LAYOUT_FILE);
    if (!m_collectButton) {
        // Nothing to collect with would strand the coins.
        return false;
    }
    module_screens::setLocalizedText(
        findWidget<engine::Text>(m_collectButton, "collect_btn_label", LAYOUT_FILE), "shop_collect",
        LAYOUT_FILE);
    module_screens::onTap(m_collectButton, [this] { collectReward(); });
    popup_input::addBackKeyListener(*this, [this] { collectReward(); });
    return true;
}

void PurchaseSuccessUI::onEnter() {
    engine::Layer::onEnter();
    m_touchSwallower = popup_input::addTouchSwallower(*this);
}

void PurchaseSuccessUI::onExit() {
    popup_input::removeListener(*this, m_touchSwallower);
    // After a normal collect this does nothing: m_collected is already set when RemoveSelf brings
    // the screen here.
    answer();
    engine::Layer::onExit();
}

void PurchaseSuccessUI::collectReward() {
    if (m_collected) {
        return;
    }
    // The callback in answer() may take this screen off its parent; the extra reference keeps it
    // alive until the method returns.
    engine::RefPtr<PurchaseSuccessUI> self(this);
    SoundsHandler::getInstance().playSfx(SoundsHandler::BUTTON_CLICK_SFX, false);
    postCoinFlight(*this, *m_collectButton, {.coinImageName = COIN_IMAGE});
    runAction(engine::Sequence::create(engine::DelayTime::create(REMOVE_DELAY),
                                       engine::RemoveSelf::create()));
    answer();
}

void PurchaseSuccessUI::answer() {
    if (m_collected) {
        return;
    }
    // Set before the call, so a callback that removes the screen, and so reaches onExit, cannot
    // collect twice.
    m_collected = true;
    CollectCallback collect = std::move(m_collect);
    // A moved-from std::function has unspecified content, hence the explicit null.
    m_collect = nullptr;
    if (collect) {
        collect(m_item.rewardAmount);
    }
}
