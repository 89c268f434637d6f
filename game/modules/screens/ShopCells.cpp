/*
 * Builds the two kinds of bundle cell, the main shop's row and the mini shop's box, from their
 * layout files. Both init methods go the same way: loadCell attaches the layout and sizes the
 * cell, the widgets are filled from m_item, and wireBuyButton joins the button to m_buy.
 * getCellHeight and getCellWidth report the background's size for placing the cells, and create()
 * gives null when that background is missing.
 */
#include "game/modules/screens/ShopCells.h"

#include <cstdio>
#include <string>

#include "engine/layout/LayoutLoader.h"
#include "game/app/TextUtils.h"
#include "game/modules/screens/ScreenWidgets.h"
#include "game/sound/SoundsHandler.h"

using module_screens::findWidget;

namespace {

// Taken off each side of the button's width: a button 200 wide leaves 200 - 2 * 30 = 140 for the
// price.
constexpr float PRICE_PADDING = 30.0f;
constexpr float LABEL_PADDING = 20.0f;

// The cell's own layout as its only child; the cell takes the size of `backgroundName`.
engine::Node* loadCell(engine::Node& cell, const char* file, const char* backgroundName) {
    engine::RefPtr<engine::Node> root = engine::LayoutLoader::tryCreateNode(file);
    if (!root) {
        return nullptr;
    }
    // The cell must own the layout before this function ends: the local reference goes then, and
    // the raw pointer returned stays valid only through the cell's child.
    cell.addChild(root);
    engine::Node* background = findWidget<engine::Node>(root.get(), backgroundName, file);
    if (background) {
        cell.setContentSize(background->getContentSize());
    }
    return background;
}

// Captures `item` and `buy` by reference, so they must live as long as the button can be tapped.
// The cells pass their own m_item and m_buy, which last as long as the cell holding the button; a
// local or a temporary would dangle.
void wireBuyButton(engine::Button* button, const ShopItemModel& item,
                   const std::function<void(const ShopItemModel&)>& buy) {
    module_screens::onTap(button, [&item, &buy] {
        SoundsHandler::getInstance().playSfx(SoundsHandler::BUTTON_CLICK_SFX, false);
        if (buy) {
            buy(item);
        }
    });
}

}  // namespace

engine::RefPtr<ShopCellUI> ShopCellUI::create(const ShopItemModel& item, BuyCallback buy) {
    auto cell = engine::RefPtr<ShopCellUI>::adopt(new ShopCellUI(item, std::move(buy)));
    return cell->init() ? cell : nullptr;
}

bool ShopCellUI::init() {
    m_background = loadCell(*this, LAYOUT_FILE, "inapp_cell_bg");
    if (!m_background) {
        return false;
    }
    using module_screens::setVisible;
    setVisible(findWidget<engine::Node>(m_background, "best_value", LAYOUT_FILE),
               m_item.isBestValue);
    setVisible(findWidget<engine::Node>(m_background, "most_popular", LAYOUT_FILE),
               m_item.isPopular);
    engine::Node* sale = findWidget<engine::Node>(m_background, "sale_bg", LAYOUT_FILE);
    // A free share of 0 hides the badge; its labels are still filled, just not seen.
    setVisible(sale, m_item.freePercent != 0.0f);
    char percent[32];
    // No decimals and a space before the sign: 25.0 gives "25 %", 33.3 gives "33 %".
    std::snprintf(percent, sizeof percent, "%.f %%", static_cast<double>(m_item.freePercent));
    module_screens::setText(findWidget<engine::Text>(sale, "sale_label", LAYOUT_FILE), percent);
    module_screens::setLocalizedText(findWidget<engine::Text>(sale, "free_label", LAYOUT_FILE),
                                     "shop_free", LAYOUT_FILE);
    module_screens::setText(findWidget<engine::Text>(m_background, "amount_label", LAYOUT_FILE),
                            TextUtils::formatWithCommas(m_item.rewardAmount, -1));
    m_buyButton = findWidget<engine::Button>(m_background, "buy_button", LAYOUT_FILE);
    module_screens::setTextFittedInto(
        findWidget<engine::Text>(m_buyButton, "buy_button_label", LAYOUT_FILE), m_item.priceStr,
        m_buyButton, PRICE_PADDING);
    wireBuyButton(m_buyButton, m_item, m_buy);
    return true;
}

float ShopCellUI::getCellHeight() const {
    return m_background ? m_background->getContentSize().height : 0.0f;
}

engine::RefPtr<MiniShopCellUI> MiniShopCellUI::create(const ShopItemModel& item, int index,
                                                      BuyCallback buy) {
    auto cell =
        engine::RefPtr<MiniShopCellUI>::adopt(new MiniShopCellUI(item, index, std::move(buy)));
    return cell->init() ? cell : nullptr;
}

bool MiniShopCellUI::init() {
    m_background = loadCell(*this, LAYOUT_FILE, "bg");
    if (!m_background) {
        return false;
    }
    // Leaves only the picture of this cell's place: index 1 shows coin_1 and hides coin_0 and
    // coin_2. An index outside 0 to 2 would hide all three.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "coin_" + std::to_string(i);
        module_screens::setVisible(
            findWidget<engine::Node>(m_background, name.c_str(), LAYOUT_FILE), i == m_index);
    }
    engine::Text* credits = findWidget<engine::Text>(m_background, "credits_label", LAYOUT_FILE);
    module_screens::setTextFittedInto(credits, TextUtils::formatWithCommas(m_item.rewardAmount, -1),
                                      m_background, LABEL_PADDING);
    m_buyButton = findWidget<engine::Button>(m_background, "buy_button", LAYOUT_FILE);
    module_screens::setTextFittedInto(
        findWidget<engine::Text>(m_buyButton, "buy_button_label", LAYOUT_FILE), m_item.priceStr,
        m_buyButton, PRICE_PADDING);
    engine::Node* sale = findWidget<engine::Node>(m_background, "sale_bg", LAYOUT_FILE);
    module_screens::setVisible(sale, m_item.freePercent != 0.0f);
    // Appended: GCC 12 warns falsely (-Wrestrict) on `"literal" + std::string&&`.
    std::string percent = "-";
    // Here the share is written as a discount: 25 becomes "-25%", where the main shop's row says
    // "25 %".
    percent += TextUtils::formatWithCommas(m_item.freePercent, 0);
    percent += '%';
    module_screens::setTextFittedInto(findWidget<engine::Text>(sale, "sale_label", LAYOUT_FILE),
                                      percent, sale, LABEL_PADDING);
    wireBuyButton(m_buyButton, m_item, m_buy);
    return true;
}

float MiniShopCellUI::getCellWidth() const {
    return m_background ? m_background->getContentSize().width : 0.0f;
}
