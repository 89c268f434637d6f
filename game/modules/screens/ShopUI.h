#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "game/app/CommonLoadingLayer.h"
#include "game/modules/PurchaseShopHandler.h"

// What both coin shops share: the bundles on show, the buy / close / collect callbacks, the
// loading overlay while the store works, and the purchase's end (success screen or not).
// Full screen: swallows every touch while shown; the back key closes it with collect 0, except
// while the loading overlay is up (a purchase or product request in flight).
// Owned by the node it is added to. Every callback is called on the main thread; the close
// callback at most once, and not when the shop goes because a purchase succeeded (the success
// screen answers then) or because its owner dismissed it.
class ShopUI : public engine::Layer {
public:
    using BuyCallback = std::function<void(const ShopItemModel& item)>;
    using CloseCallback = std::function<void()>;
    using CollectCallback = std::function<void(int coins)>;

    void setCollectCallback(CollectCallback callback) { m_collect = std::move(callback); }

    // A buy button: remembers the bundle, shows the loading overlay, calls the buy callback.
    void purchaseItem(const ShopItemModel& item);
    // The store's answer: the overlay goes; on success the success screen for the bundle
    // (`item`, else the one remembered) is added to our parent and the shop goes.
    void purchaseFinished(bool success, const ShopItemModel* item = nullptr);
    void updateShopItems(const std::vector<ShopItemModel>& items);
    // Close button and back key: collect 0 first when `withCollect`, then the close callback.
    void closePurchasePopup(bool withCollect);
    // Removes the shop without any callback (its owner has answered already).
    void dismiss();

    // The overlay is added to our parent above us, so it shows while the shop is hidden.
    void showLoading(bool shown);
    bool isLoadingShown() const { return m_loading != nullptr; }
    const std::vector<ShopItemModel>& getItems() const { return m_items; }
    engine::Node* getCellsLayout() const { return m_cellsLayout; }

    void onEnter() override;
    void onExit() override;

protected:
    explicit ShopUI(CloseCallback close) : m_close(std::move(close)) {}
    ~ShopUI() override;

    virtual bool loadUI() = 0;
    virtual void loadItems() = 0;
    bool init(std::vector<ShopItemModel> items, BuyCallback buy);
    using engine::Layer::init;

    void onBackKey();

    std::vector<ShopItemModel> m_items;
    BuyCallback m_buy;
    CloseCallback m_close;
    CollectCallback m_collect;
    std::optional<ShopItemModel> m_buying;
    engine::RefPtr<CommonLoadingLayer> m_loading;
    engine::Node* m_cellsLayout = nullptr;  // in our layout, owned by it
    bool m_closed = false;
    engine::ListenerId m_touchSwallower = 0;
};
