/*
 * Runs the small shop: it binds the layout, picks up to three bundles from the catalogue and lays
 * them out as cells in a row. A cell's purchase goes to the purchase code inherited from ShopUI,
 * while the shop button hands the caller over to the main shop and closes this one.
 */
#include "game/modules/screens/MiniShopUI.h"

#include <algorithm>

#include "engine/scene/Director.h"
#include "game/modules/screens/ScreenWidgets.h"
#include "game/modules/screens/ShopCells.h"

using module_screens::findWidget;

engine::RefPtr<MiniShopUI> MiniShopUI::create(std::vector<ShopItemModel> items, BuyCallback buy,
                                              CloseCallback close) {
    auto shop = engine::RefPtr<MiniShopUI>::adopt(new MiniShopUI(std::move(close)));
    if (!shop->init(std::move(items), std::move(buy)) || !shop->loadUI()) {
        // Marked closed before it is dropped; the null result alone tells the caller of the
        // failure.
        shop->m_closed = true;
        return nullptr;
    }
    return shop;
}

bool MiniShopUI::loadUI() {
    const engine::RefPtr<engine::Node> root =
        screen_layout::addLayout(*this, LAYOUT_FILE, screen_layout::RootSize::VisibleScreen);
    if (!root) {
        return false;
    }
    if (engine::Node* panel = findWidget<engine::Node>(root.get(), "Panel_1", LAYOUT_FILE)) {
        panel->setContentSize(engine::Director::getInstance()->getVisibleSize());
    }
    engine::Node* background = findWidget<engine::Node>(root.get(), "bg", LAYOUT_FILE);
    // The background and, below, the close button and cell container are required; the panel is
    // merely resized if present.
    if (!background) {
        return false;
    }
    screen_layout::centreOnScreen(background);
    module_screens::setLocalizedText(
        findWidget<engine::Text>(background, "title_label", LAYOUT_FILE), "shop_mini_title",
        LAYOUT_FILE);
    engine::Button* shopButton = findWidget<engine::Button>(background, "shop_btn", LAYOUT_FILE);
    module_screens::setLocalizedText(
        findWidget<engine::Text>(shopButton, "shop_btn_label", LAYOUT_FILE), "shop_mini_shop",
        LAYOUT_FILE);
    module_screens::onTap(shopButton, [this] { openMainShop(); });
    engine::Button* close = findWidget<engine::Button>(background, "close_btn", LAYOUT_FILE);
    m_cellsLayout = findWidget<engine::Node>(background, "cells_layout", LAYOUT_FILE);
    if (!m_cellsLayout || !close) {
        return false;
    }
    module_screens::onTap(close, [this] { closePurchasePopup(true); });
    loadItems();
    return true;
}

void MiniShopUI::openMainShop() {
    if (m_closed || isLoadingShown()) {
        return;
    }
    // The callback may cause this shop to be released, and closePurchasePopup() still has to run
    // on it.
    engine::RefPtr<MiniShopUI> self(this);
    // The main shop answers the caller from here on: we close without collecting.
    if (m_mainShop) {
        m_mainShop();
    }
    // Must follow the callback: PurchaseShopScreens ends this shop's opening there, so the close
    // that comes now no longer reaches the handler.
    closePurchasePopup(false);
}

// Marked bundles come first, then unmarked ones fill the free places, both in catalogue order. The
// cut to three precedes the sort, so catalogue order decides what is shown and the reward only
// where. With no marks and rewards 500, 100, 2000, 50, the 50 is left out and the shop shows 100,
// 500, 2000.
std::vector<ShopItemModel> MiniShopUI::chooseItems(const std::vector<ShopItemModel>& catalogue) {
    std::vector<ShopItemModel> chosen;
    for (const ShopItemModel& item : catalogue) {
        if (item.miniShop) {
            chosen.push_back(item);
        }
    }
    if (chosen.size() < CELL_COUNT) {
        for (const ShopItemModel& item : catalogue) {
            if (chosen.size() == CELL_COUNT) {
                break;
            }
            if (!item.miniShop) {
                chosen.push_back(item);
            }
        }
    }
    if (chosen.size() > CELL_COUNT) {
        chosen.resize(CELL_COUNT);
    }
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const ShopItemModel& a, const ShopItemModel& b) {
                         return a.rewardAmount < b.rewardAmount;
                     });
    return chosen;
}

void MiniShopUI::loadItems() {
    if (!m_cellsLayout) {
        return;
    }
    // Clearing first lets a reload replace the old cells instead of stacking new ones on them.
    m_cellsLayout->removeAllChildren();
    const std::vector<ShopItemModel> chosen = chooseItems(m_items);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        auto cell =
            MiniShopCellUI::create(chosen[i], static_cast<int>(i),
                                   [this](const ShopItemModel& bought) { purchaseItem(bought); });
        if (!cell) {
            continue;
        }
        // Cells 200 wide start at 0, 213 and 426. A cell that could not be created leaves its
        // place empty, as the index still advances.
        cell->setPosition(static_cast<float>(i) * (cell->getCellWidth() + CELL_GAP), 0);
        m_cellsLayout->addChild(cell);
    }
}
