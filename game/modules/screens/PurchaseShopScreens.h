#pragma once

#include "game/modules/PurchaseShopHandler.h"

namespace engine {
class Node;
}

// Puts the coin shops of PurchaseShopHandler on screen: the main shop, the mini shop (whose
// shop button moves on to the main shop) and the alerts as single-button popups. Whoever opens
// a shop hears once how many coins were collected (0 when closed without a purchase, or when
// the screen cannot be shown); the coins come from the handler, never from the view.
class PurchaseShopScreens {
public:
    using CollectCallback = PurchaseShopHandler::CollectCallback;

    // Shows the handler's alerts as "NormalPopup.csb" boxes on the shop's parent.
    static void installAlertPresenter();

    // Open a shop on `parent` (usually the popup layer). False, with `collect(0)` and a log
    // line, when its layout cannot be read.
    static bool showPurchaseShopUI(engine::Node* parent, CollectCallback collect);
    static bool showMiniShopUI(engine::Node* parent, CollectCallback collect);
};
