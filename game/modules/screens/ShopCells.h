#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "game/modules/PurchaseShopHandler.h"

namespace engine {
class Button;
}

// One bundle's row of the main shop, from "PurchaseShopCellUI.csb": badges, the free share,
// the coins and the buy button with the store's price. A tap ending on the buy button plays
// the click and calls the callback with the cell's bundle. Owned by the node it is added to.
class ShopCellUI : public engine::Node {
public:
    using BuyCallback = std::function<void(const ShopItemModel& item)>;
    static constexpr const char* LAYOUT_FILE = "PurchaseShopCellUI.csb";

    // Null when the layout cannot be read.
    static engine::RefPtr<ShopCellUI> create(const ShopItemModel& item, BuyCallback buy);

    float getCellHeight() const;
    const ShopItemModel& getItem() const { return m_item; }
    engine::Button* getBuyButton() const { return m_buyButton; }

private:
    ShopCellUI(const ShopItemModel& item, BuyCallback buy) : m_item(item), m_buy(std::move(buy)) {}
    bool init() override;

    ShopItemModel m_item;
    BuyCallback m_buy;
    engine::Node* m_background = nullptr;
    engine::Button* m_buyButton = nullptr;
};

// One of the mini shop's three boxes, from "MiniShopCellUI.csb": the coin picture of its
// place (`index` 0 to 2), the coins, the price and the discount.
class MiniShopCellUI : public engine::Node {
public:
    using BuyCallback = std::function<void(const ShopItemModel& item)>;
    static constexpr const char* LAYOUT_FILE = "MiniShopCellUI.csb";

    static engine::RefPtr<MiniShopCellUI> create(const ShopItemModel& item, int index,
                                                 BuyCallback buy);

    float getCellWidth() const;
    const ShopItemModel& getItem() const { return m_item; }
    engine::Button* getBuyButton() const { return m_buyButton; }

private:
    MiniShopCellUI(const ShopItemModel& item, int index, BuyCallback buy)
        : m_item(item), m_index(index), m_buy(std::move(buy)) {}
    bool init() override;

    ShopItemModel m_item;
    int m_index = 0;
    BuyCallback m_buy;
    engine::Node* m_background = nullptr;
    engine::Button* m_buyButton = nullptr;
};
