/*
 * Offers free coins through an offer wall, a rewarded video or a share. init() fills the texts,
 * enables each offer by its current availability and wires the taps. A finished offer hides this
 * popup's content and opens a child popup on the same parent, whose close callback calls close()
 * here. The hidden popup therefore stays in the scene until the child is done, and its own close
 * callback runs last.
 */
#include "game/popup/FreeCoinsPopup.h"

#include "engine/scene/Director.h"
#include "game/app/TextUtils.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/modulecommon/XPlatformShareHandler.h"
#include "game/modules/ads/AdsHandler.h"
#include "game/modules/screens/ScreenWidgets.h"
#include "game/popup/CollectCoinsPopup.h"
#include "game/popup/WallOfferPopup.h"
#include "game/sound/SoundsHandler.h"

using module_screens::findWidget;

namespace {
// Looks the key up itself so that arguments can be filled into the text; a missing key is left to
// setLocalizedText(), which gets no arguments.
void localize(engine::Node* parent, const char* name, const char* key, const char* file,
              const std::vector<std::string>& arguments = {}) {
    auto* label = findWidget<engine::Text>(parent, name, file);
    if (label && LocalizationHandler::hasKey(key)) {
        label->setString(LocalizationHandler::getLocalizedValue(key, arguments));
    } else {
        module_screens::setLocalizedText(label, key, file);
    }
}
}  // namespace

engine::RefPtr<FreeCoinsPopup> FreeCoinsPopup::create(PlayerProgressManager& progress,
                                                      CloseCallback onClose) {
    auto popup =
        engine::RefPtr<FreeCoinsPopup>::adopt(new FreeCoinsPopup(progress, std::move(onClose)));
    return initOrDrop(*popup) ? popup : nullptr;
}

bool FreeCoinsPopup::init() {
    if (!engine::Layer::init() || !loadLayout(LAYOUT_FILE)) {
        return false;
    }
    m_content = findWidget<engine::Node>(m_root, "content", LAYOUT_FILE);
    m_colorLayer = findWidget<engine::Node>(m_root, "colorLayer", LAYOUT_FILE);
    // The content node is required because onBackKey() and the lookups below use it unchecked; the
    // colour layer may be absent.
    if (!m_content) {
        return false;
    }
    screen_layout::centreOnScreen(m_content);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    if (m_colorLayer) {
        m_colorLayer->setContentSize(visible);
    }
    m_closeButton = findWidget<engine::Button>(m_content, "closeButton", LAYOUT_FILE);
    m_offerButton = findWidget<engine::Button>(m_content, "specialOfferButton", LAYOUT_FILE);
    m_videoButton = findWidget<engine::Button>(m_content, "watchVideoButton", LAYOUT_FILE);
    m_shareButton = findWidget<engine::Button>(m_content, "shareButton", LAYOUT_FILE);
    localize(m_offerButton, "specialOfferBtnTitle1", "FREE_COINS_POPUP/SPECIAL_OFFER1",
             LAYOUT_FILE);
    localize(m_offerButton, "specialOfferBtnTitle2", "FREE_COINS_POPUP/SPECIAL_OFFER2",
             LAYOUT_FILE);
    localize(m_videoButton, "watchVideoBtnTitle1", "FREE_COINS_POPUP/WATCH_VIDEO1", LAYOUT_FILE);
    localize(m_videoButton, "watchVideoBtnTitle2", "FREE_COINS_POPUP/WATCH_VIDEO2", LAYOUT_FILE);
    localize(m_shareButton, "shareBtnTitle", "FREE_COINS_POPUP/SHARE", LAYOUT_FILE);
    localize(m_content->getChildByName("freeCoinsTitleBG"), "freeCoinsText",
             "FREE_COINS_POPUP/TITLE", LAYOUT_FILE);
    localize(m_content, "watchVideoTxt", "FREE_COINS_POPUP/WATCH_VIDEO_TEXT", LAYOUT_FILE,
             {TextUtils::formatWithCommas(VIDEO_REWARD, -1)});
    localize(m_content, "specialOfferTxt", "FREE_COINS_POPUP/SPECIAL_OFFER_TEXT", LAYOUT_FILE);
    XPlatformShareHandler* share = XPlatformShareHandler::getInstance();
    localize(m_content, "shareTxt", "FREE_COINS_POPUP/SHARE_TEXT", LAYOUT_FILE,
             {TextUtils::formatWithCommas(share->getShareReward(), -1)});
    // A share that pays nothing promises nothing.
    module_screens::setVisible(m_content->getChildByName("shareTxt"), share->getShareReward() > 0);

    // Availability is read once, here. An offer that becomes available or runs out while the popup
    // is open does not change its button.
    if (m_videoButton) {
        m_videoButton->setEnabled(AdsHandler::isVideoAdFill() &&
                                  AdsHandler::isRewardedVideoValidForDayLimit());
    }
    if (m_offerButton) {
        m_offerButton->setEnabled(AdsHandler::isOfferWallFill() &&
                                  AdsHandler::isOfferWallValidForDayLimit());
    }
    if (m_shareButton) {
        m_shareButton->setEnabled(share->isShareEnabled());
    }
    // Wraps a tap with the enabled check and the click sound. The action is moved into the handler
    // because it has to outlive init().
    const auto press = [](engine::Button* button, std::function<void()> action) {
        module_screens::onTap(button, [button, action = std::move(action)] {
            // A disabled button hears no tap end; this guards direct calls too.
            if (!button->isEnabled()) {
                return;
            }
            SoundsHandler::getInstance().playButtonClickSfx();
            action();
        });
    };
    press(m_closeButton, [this] { close(); });
    // Makes an owning reference only when called, at the moment of the tap. The tap handlers
    // themselves keep a plain pointer; an owning one stored in the popup's own button would keep
    // the popup alive in a cycle.
    const auto self = [this] { return engine::RefPtr<FreeCoinsPopup>(this); };
    press(m_offerButton, [this, self] {
        // The callback's reference keeps this popup alive until the wall has reported back. The
        // day limit is charged only if showOfferWall() returns true.
        if (AdsHandler::showOfferWall([held = self()] {
                held->hideContent();
                held->openWallOfferPopup();
            })) {
            AdsHandler::recordOfferWallForDayLimit();
        }
    });
    press(m_videoButton, [this, self] {
        // Same pattern as the offer wall, except that the callback leads to a payout of
        // VIDEO_REWARD coins.
        if (AdsHandler::showVideoAd([held = self()] {
                held->hideContent();
                held->openCoinCollectPopup(VIDEO_REWARD);
            })) {
            AdsHandler::recordRewardedVideoForDayLimit();
        }
    });
    press(m_shareButton, [this, self] {
        XPlatformShareHandler::getInstance()->showSharePopup(
            getParent(), [held = self()](int coins, const std::string&) {
                // The reported coins decide the way out: 0 closes this popup without a payout,
                // while 500 opens the collect popup for 500.
                if (coins < 1) {
                    held->close();
                } else {
                    held->openCoinCollectPopup(coins);
                }
            });
        hideContent();
    });
    return true;
}

void FreeCoinsPopup::onBackKey() {
    // While a child popup is up, the back key is the child's.
    if (m_content->isVisible()) {
        SoundsHandler::getInstance().playButtonClickSfx();
        close();
    }
}

// Hides instead of removing, since the child popups still need this popup's parent and z-order.
// Hidden content also makes onBackKey() ignore the key.
void FreeCoinsPopup::hideContent() {
    module_screens::setVisible(m_content, false);
    module_screens::setVisible(m_colorLayer, false);
}

void FreeCoinsPopup::close() {
    // The callback or the removal may drop the last other reference, so this one holds the popup
    // until both are done.
    engine::RefPtr<FreeCoinsPopup> self(this);
    callClose();
    removeFromParent();
}

// Exactly one path pays: the collect popup when it could be created, otherwise the direct credit
// below. Adding a credit before the popup opens would pay twice.
void FreeCoinsPopup::openCoinCollectPopup(int amount) {
    hideContent();
    engine::Node* parent = getParent();
    auto popup = parent ? CollectCoinsPopup::create(
                              m_progress, amount,
                              [self = engine::RefPtr<FreeCoinsPopup>(this)] { self->close(); })
                        : nullptr;
    if (!popup) {
        // Earned all the same: credited without the popup.
        if (amount > 0) {
            m_progress.changeCreditsBy(amount, false, true);
        }
        close();
        return;
    }
    // One z-order step higher puts the child in front of this popup.
    parent->addChild(popup, getLocalZOrder() + 1);
}

// Opens the notice only and credits nothing here, as no amount is known at this point. Without a
// parent or a notice, this popup closes at once so that it does not linger hidden.
void FreeCoinsPopup::openWallOfferPopup() {
    hideContent();
    engine::Node* parent = getParent();
    auto popup = parent ? WallOfferPopup::create(
                              [self = engine::RefPtr<FreeCoinsPopup>(this)] { self->close(); })
                        : nullptr;
    if (!popup) {
        close();
        return;
    }
    parent->addChild(popup, getLocalZOrder() + 1);
}
