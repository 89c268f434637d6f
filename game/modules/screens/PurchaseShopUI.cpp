/*
 * Fills the main coin shop's layout with a column of bundle cells and joins its taps to ShopUI.
 * create() lets ShopUI::init store the bundles and the buy callback before loadUI finds the
 * widgets, because loadUI ends in loadItems, which reads those bundles. A buy tap goes from the
 * cell to purchaseItem and the close button to closePurchasePopup; what follows is ShopUI's work.
 */
#include "game/modules/screens/PurchaseShopUI.h"

#include "game/modules/screens/ScreenWidgets.h"
#include "game/modules/screens/ShopCells.h"

using module_screens::findWidget;

engine::RefPtr<PurchaseShopUI> PurchaseShopUI::create(std::vector<ShopItemModel> items,
                                                      BuyCallback buy, CloseCallback close) {
    auto shop = engine::RefPtr<PurchaseShopUI>::adopt(new PurchaseShopUI(std::move(close)));
    if (!shop->init(std::move(items), std::move(buy)) || !shop->loadUI()) {
        shop->m_closed = true;  // never shown: nobody is to hear it close
        return nullptr;
    }
    return shop;
}

bool PurchaseShopUI::loadUI() {
    engine::Node* background = screen_layout::addCentredBox(*this, {LAYOUT_FILE}, "bg_sprite",
                                                            screen_layout::RootSize::VisibleScreen);
    if (!background) {
        return false;
    }
    module_screens::setLocalizedText(
        findWidget<engine::Text>(background, "title_label", LAYOUT_FILE), "shop_title",
        LAYOUT_FILE);
    module_screens::setLocalizedText(
        findWidget<engine::Text>(background, "credits_label", LAYOUT_FILE), "shop_buy_credit",
        LAYOUT_FILE);
    m_freeCoinsButton = findWidget<engine::Button>(background, "free_coins_button", LAYOUT_FILE);
    module_screens::setLocalizedText(
        findWidget<engine::Text>(m_freeCoinsButton, "free_coins_button_label", LAYOUT_FILE),
        "shop_free_spin", LAYOUT_FILE);
    m_cellsLayout = findWidget<engine::Node>(background, "cells_layout", LAYOUT_FILE);
    engine::Button* close = findWidget<engine::Button>(background, "close_btn", LAYOUT_FILE);
    // Of the widgets inside the background only these two are required: one holds the cells, the
    // other lets a tap close the shop.
    if (!m_cellsLayout || !close) {
        return false;
    }
    module_screens::onTap(close, [this] { closePurchasePopup(true); });
    loadItems();
    return true;
}

void PurchaseShopUI::loadItems() {
    if (!m_cellsLayout) {
        return;
    }
    // ShopUI::updateShopItems comes here again with a new list, so the old cells go first or the
    // new ones would lie over them.
    m_cellsLayout->removeAllChildren();
    const float top = m_cellsLayout->getContentSize().height;
    float y = top;
    for (const ShopItemModel& item : m_items) {
        auto cell =
            ShopCellUI::create(item, [this](const ShopItemModel& bought) { purchaseItem(bought); });
        if (!cell) {
            continue;
        }
        // y falls before the cell is placed, so a gap precedes the first one too: a layout 500
        // high with cells of 100 puts them at 390, 280 and 170. A cell that could not be created
        // leaves no hole.
        y -= cell->getCellHeight() + CELL_GAP;
        cell->setPosition(0, y);
        m_cellsLayout->addChild(cell);
    }
}

void PurchaseShopUI::showFreeCoinsButton() {
    module_screens::setVisible(m_freeCoinsButton, true);
}

void PurchaseShopUI::hideFreeCoinsButton() {
    module_screens::setVisible(m_freeCoinsButton, false);
}
