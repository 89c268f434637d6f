#pragma once

#include "game/popup/MenuPopup.h"

class PlayerProgressManager;

namespace engine {
class Button;
}

// The free-coins offers, "FreeCoinsPopup.csb": the offer wall, a rewarded video (10,000
// coins) and sharing the game, each enabled only while it can be had. An offer taken hides
// this popup and opens the coins-earned popup (or the offer-wall notice) on our parent, whose
// closing closes this one; `onClose` is called once, when the last of them goes.
// `progress` must outlive the popup.
class FreeCoinsPopup : public MenuPopup {
public:
    static constexpr const char* LAYOUT_FILE = "FreeCoinsPopup.csb";
    static constexpr int VIDEO_REWARD = 10000;

    static engine::RefPtr<FreeCoinsPopup> create(PlayerProgressManager& progress,
                                                 CloseCallback onClose);

    engine::Button* getVideoButton() const { return m_videoButton; }
    engine::Button* getOfferButton() const { return m_offerButton; }
    engine::Button* getShareButton() const { return m_shareButton; }
    // Closes this popup: `onClose`, then removal.
    void close();
    void openCoinCollectPopup(int amount);
    void openWallOfferPopup();

private:
    FreeCoinsPopup(PlayerProgressManager& progress, CloseCallback onClose) : m_progress(progress) {
        m_onClose = std::move(onClose);
    }
    bool init() override;
    void onBackKey() override;
    void hideContent();

    PlayerProgressManager& m_progress;
    engine::Node* m_content = nullptr;
    engine::Node* m_colorLayer = nullptr;
    engine::Button* m_closeButton = nullptr;
    engine::Button* m_videoButton = nullptr;
    engine::Button* m_offerButton = nullptr;
    engine::Button* m_shareButton = nullptr;
};
