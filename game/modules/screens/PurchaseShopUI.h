#pragma once

#include "game/modules/screens/ShopUI.h"

namespace engine {
class Button;
}

// The main coin shop, "PurchaseShopUI.csb": every bundle of the catalogue in a column, largest
// first as the catalogue is sorted. See ShopUI for input and callbacks.
class PurchaseShopUI : public ShopUI {
public:
    static constexpr const char* LAYOUT_FILE = "PurchaseShopUI.csb";
    static constexpr float CELL_GAP = 10.0f;

    // Null when the layout cannot be read or lacks its cells layout.
    static engine::RefPtr<PurchaseShopUI> create(std::vector<ShopItemModel> items, BuyCallback buy,
                                                 CloseCallback close);

    void showFreeCoinsButton();
    void hideFreeCoinsButton();

private:
    explicit PurchaseShopUI(CloseCallback close) : ShopUI(std::move(close)) {}
    bool loadUI() override;
    void loadItems() override;

    engine::Button* m_freeCoinsButton = nullptr;
};
