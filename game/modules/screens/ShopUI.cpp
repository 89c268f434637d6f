#include "game/modules/screens/ShopUI.h"

#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modules/screens/PurchaseSuccessUI.h"
#include "game/popup/PopupInput.h"
#include "game/sound/SoundsHandler.h"

namespace {
// Above the shop, below the success screen.
constexpr int LOADING_Z_OFFSET = 1;
constexpr int SUCCESS_Z_OFFSET = 2;
}  // namespace

ShopUI::~ShopUI() = default;

bool ShopUI::init(std::vector<ShopItemModel> items, BuyCallback buy) {
    if (!engine::Layer::init()) {
        return false;
    }
    m_items = std::move(items);
    m_buy = std::move(buy);
    popup_input::addBackKeyListener(*this, [this] { onBackKey(); });
    return true;
}

void ShopUI::onEnter() {
    engine::Layer::onEnter();
    m_touchSwallower = popup_input::addTouchSwallower(*this);
}

void ShopUI::onExit() {
    popup_input::removeListener(*this, m_touchSwallower);
    showLoading(false);
    if (!m_closed) {
        // Taken off the screen by someone else (a scene change): the owner still hears that
        // the shop closed, so the caller is answered.
        m_closed = true;
        if (m_close) {
            m_close();
        }
    }
    engine::Layer::onExit();
}

void ShopUI::purchaseItem(const ShopItemModel& item) {
    if (m_closed || isLoadingShown()) {
        // One purchase at a time; the overlay swallows taps, this covers direct calls.
        return;
    }
    m_buying = item;
    showLoading(true);
    if (m_buy) {
        m_buy(item);
    }
}

void ShopUI::purchaseFinished(bool success, const ShopItemModel* item) {
    showLoading(false);
    if (!success || m_closed) {
        m_buying.reset();
        return;
    }
    const ShopItemModel bought = item ? *item : m_buying.value_or(ShopItemModel{});
    m_buying.reset();
    if (engine::Node* parent = getParent()) {
        if (auto screen = PurchaseSuccessUI::create(bought, m_collect)) {
            parent->addChild(screen, getLocalZOrder() + SUCCESS_Z_OFFSET);
        } else if (m_collect) {
            // No success screen to collect on: the coins are the buyer's all the same.
            m_collect(bought.rewardAmount);
        }
    }
    // The success screen answers from here on.
    dismiss();
}

void ShopUI::updateShopItems(const std::vector<ShopItemModel>& items) {
    m_items = items;
    loadItems();
}

void ShopUI::closePurchasePopup(bool withCollect) {
    if (m_closed) {
        return;
    }
    engine::RefPtr<ShopUI> self(this);
    m_closed = true;
    if (withCollect && m_collect) {
        m_collect(0);
    }
    if (m_close) {
        m_close();
    }
    SoundsHandler::getInstance().playSfx(SoundsHandler::BUTTON_CLICK_SFX, false);
    showLoading(false);
    removeFromParent();
}

void ShopUI::dismiss() {
    engine::RefPtr<ShopUI> self(this);
    m_closed = true;
    showLoading(false);
    removeFromParent();
}

void ShopUI::showLoading(bool shown) {
    if (!shown) {
        if (m_loading) {
            engine::RefPtr<CommonLoadingLayer> loading = std::move(m_loading);
            m_loading = nullptr;
            loading->removeFromParent();
        }
        return;
    }
    if (m_loading || m_closed) {
        return;
    }
    m_loading = CommonModuleUtils::getLoadingLayer();
    if (!m_loading) {
        return;
    }
    if (engine::Node* parent = getParent()) {
        parent->addChild(m_loading, getLocalZOrder() + LOADING_Z_OFFSET);
    } else {
        addChild(m_loading, LOADING_Z_OFFSET);
    }
}

void ShopUI::onBackKey() {
    if (isLoadingShown()) {
        return;
    }
    closePurchasePopup(true);
}
