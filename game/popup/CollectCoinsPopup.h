#pragma once

#include "game/popup/MenuPopup.h"

class PlayerProgressManager;

namespace engine {
class Button;
}

// "You just earned": shows `amount` coins; the collect button, the close button or the back
// key collect them once (the coins fly, the credits grow by exactly `amount`), and 0.7 s
// later `onClose` is called and the popup goes. `progress` must outlive the popup.
class CollectCoinsPopup : public MenuPopup {
public:
    static constexpr const char* LAYOUT_FILE = "CollectCoinsPopup.csb";
    static constexpr const char* COIN_IMAGE = "consecutiveDay_coin.png";

    static engine::RefPtr<CollectCoinsPopup> create(PlayerProgressManager& progress, int amount,
                                                    CloseCallback onClose);

    void collect();
    bool isCollected() const { return m_collected; }
    engine::Button* getCollectButton() const { return m_collectButton; }

private:
    CollectCoinsPopup(PlayerProgressManager& progress, int amount, CloseCallback onClose)
        : m_progress(progress), m_amount(amount) {
        m_onClose = std::move(onClose);
    }
    bool init() override;
    void onBackKey() override { collect(); }
    void onCloseDialog();

    PlayerProgressManager& m_progress;
    int m_amount;
    bool m_collected = false;
    engine::Button* m_collectButton = nullptr;
    engine::Button* m_closeButton = nullptr;
};
