#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "game/modules/PurchaseShopHandler.h"

namespace engine {
class Button;
}

// The thank-you screen after a purchase, from "PurchaseSuccessUI.csb": the bundle's coins and
// a collect button. Collecting (the button or the back key) acts once: the click, the coins
// flying to the credits counter, the callback with the bundle's coins, and the screen goes a
// second later. A screen taken away before it was collected still calls the callback, so
// bought coins are never lost. Full screen; swallows every touch. Owned by its parent.
class PurchaseSuccessUI : public engine::Layer {
public:
    using CollectCallback = std::function<void(int coins)>;

    static constexpr const char* LAYOUT_FILE = "PurchaseSuccessUI.csb";
    static constexpr const char* COIN_IMAGE = "inapp_coin_icon.png";
    static constexpr float REMOVE_DELAY = 1.0f;

    // Null when the layout cannot be read.
    static engine::RefPtr<PurchaseSuccessUI> create(const ShopItemModel& item,
                                                    CollectCallback collect);

    void collectReward();
    bool isCollected() const { return m_collected; }
    engine::Button* getCollectButton() const { return m_collectButton; }

    void onEnter() override;
    void onExit() override;

private:
    PurchaseSuccessUI(const ShopItemModel& item, CollectCallback collect)
        : m_item(item), m_collect(std::move(collect)) {}
    bool init() override;
    void answer();

    ShopItemModel m_item;
    CollectCallback m_collect;
    engine::Button* m_collectButton = nullptr;
    bool m_collected = false;
    engine::ListenerId m_touchSwallower = 0;
};
