#pragma once

#include "game/modules/screens/ShopUI.h"

// The small shop, "MiniShopUI.csb": three bundles (those marked for it, topped up from the
// rest, smallest first) and a button to the main shop. See ShopUI for input and callbacks.
class MiniShopUI : public ShopUI {
public:
    static constexpr const char* LAYOUT_FILE = "MiniShopUI.csb";
    static constexpr std::size_t CELL_COUNT = 3;
    static constexpr float CELL_GAP = 13.0f;

    static engine::RefPtr<MiniShopUI> create(std::vector<ShopItemModel> items, BuyCallback buy,
                                             CloseCallback close);

    // The shop button: calls this, then closes the mini shop without collecting.
    void setMainShopCallback(std::function<void()> callback) { m_mainShop = std::move(callback); }
    void openMainShop();

    // Which bundles the mini shop shows, in the order shown.
    static std::vector<ShopItemModel> chooseItems(const std::vector<ShopItemModel>& catalogue);

private:
    explicit MiniShopUI(CloseCallback close) : ShopUI(std::move(close)) {}
    bool loadUI() override;
    void loadItems() override;

    std::function<void()> m_mainShop;
};
