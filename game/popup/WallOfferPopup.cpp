/*
 * Builds a notice from its layout, fills in the localized texts and routes both buttons through
 * one closing path. A failed `init` makes `create` return null.
 */
#include "game/popup/WallOfferPopup.h"

#include "game/modules/screens/ScreenWidgets.h"
#include "game/sound/SoundsHandler.h"

using module_screens::findWidget;

engine::RefPtr<WallOfferPopup> WallOfferPopup::create(CloseCallback onClose) {
    auto popup = engine::RefPtr<WallOfferPopup>::adopt(new WallOfferPopup(std::move(onClose)));
    // Without a "content" node in the layout `init` fails, and the caller gets null instead of a
    // half-built popup.
    return initOrDrop(*popup) ? popup : nullptr;
}

bool WallOfferPopup::init() {
    engine::Node* content = initWithCentredBox(LAYOUT_FILE, "content");
    if (!content) {
        return false;
    }
    auto* ok = findWidget<engine::Button>(content, "okButton", LAYOUT_FILE);
    module_screens::setLocalizedText(findWidget<engine::Text>(ok, "okBtnTitle", LAYOUT_FILE),
                                     "WALL_OFFER_POPUP/OK", LAYOUT_FILE);
    module_screens::setLocalizedText(
        findWidget<engine::Text>(content, "wallOfferTitleText", LAYOUT_FILE),
        "WALL_OFFER_POPUP/TITLE", LAYOUT_FILE);
    module_screens::setLocalizedText(
        findWidget<engine::Text>(content, "wallOfferDescriptionText", LAYOUT_FILE),
        "WALL_OFFER_POPUP/DESCRIPTION", LAYOUT_FILE);
    module_screens::onTap(ok, [this] { close(); });
    module_screens::onTap(findWidget<engine::Button>(content, "closeButton", LAYOUT_FILE),
                          [this] { close(); });
    return true;
}

void WallOfferPopup::close() {
    // The close callback or `removeFromParent` may release the last outside reference, so this one
    // keeps the popup alive until the method returns. The callback runs first, while the popup is
    // still attached to its parent.
    engine::RefPtr<WallOfferPopup> self(this);
    callClose();
    SoundsHandler::getInstance().playButtonClickSfx();
    removeFromParent();
}
