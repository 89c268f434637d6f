#include "game/modules/screens/PurchaseShopScreens.h"

#include <memory>

#include "game/modulecommon/ModuleLog.h"
#include "game/modules/screens/MiniShopUI.h"
#include "game/modules/screens/PurchaseShopUI.h"
#include "game/popup/IPopupCallback.h"
#include "game/popup/NormalPopup.h"

namespace {

// One shop on screen as the handler knows it. When the mini shop hands over to the main shop,
// the mini's opening stops speaking for the caller, so the caller is answered by the main shop
// alone, once.
struct Opening {
    PurchaseShopScreens::CollectCallback caller;
    bool active = true;
};

PurchaseShopScreens::CollectCallback answerOnce(const std::shared_ptr<Opening>& opening) {
    return [opening](int coins) {
        if (!opening->active) {
            return;
        }
        opening->active = false;
        if (auto caller = std::move(opening->caller)) {
            caller(coins);
        }
    };
}

// Wires a shop view to the handler and opens it; the hooks keep the view alive until the
// handler lets go of them.
void openShop(engine::Node* parent, const engine::RefPtr<ShopUI>& view,
              const std::shared_ptr<Opening>& opening) {
    PurchaseShopHandler* handler = PurchaseShopHandler::getInstance();
    view->setCollectCallback([opening](int) {
        if (opening->active) {
            // The handler knows what was bought; the view's amount is only shown.
            PurchaseShopHandler::getInstance()->collectPurchase();
        }
    });
    parent->addChild(view);
    PurchaseShopScreen screen;
    screen.setVisible = [view](bool visible) { view->setVisible(visible); };
    screen.showLoading = [view](bool shown) { view->showLoading(shown); };
    screen.setItems = [view](const std::vector<ShopItemModel>& items) {
        view->updateShopItems(items);
    };
    screen.purchaseFinished = [view](const ShopItemModel& item) {
        view->purchaseFinished(true, &item);
    };
    screen.purchaseFailed = [view] { view->purchaseFinished(false); };
    screen.remove = [view] { view->dismiss(); };
    handler->showShop(parent, std::move(screen), answerOnce(opening));
}

ShopUI::BuyCallback buyFor(const std::shared_ptr<Opening>& opening) {
    return [opening](const ShopItemModel& item) {
        if (opening->active) {
            PurchaseShopHandler::getInstance()->buyProduct(item);
        }
    };
}

ShopUI::CloseCallback closeFor(const std::shared_ptr<Opening>& opening) {
    return [opening] {
        if (opening->active) {
            PurchaseShopHandler::getInstance()->onShopUIClosed();
        }
    };
}

bool refuse(const char* file, const PurchaseShopScreens::CollectCallback& collect) {
    modulecommon::logModuleLine(std::string("purchase shop: ") + file +
                                ": the shop cannot be shown; nothing was bought");
    if (collect) {
        collect(0);
    }
    return false;
}

// Passes the OK of an alert on; a child of its popup, so it lives as long as the popup.
class AlertOkRelay : public engine::Node, public IPopupCallback {
public:
    explicit AlertOkRelay(std::function<void()> onOk) : m_onOk(std::move(onOk)) {}
    void onOkButtonPressed(engine::Node*) override {
        if (auto onOk = std::move(m_onOk)) {
            m_onOk = nullptr;
            onOk();
        }
    }

private:
    std::function<void()> m_onOk;
};

}  // namespace

void PurchaseShopScreens::installAlertPresenter() {
    PurchaseShopHandler::setAlertPresenter([](engine::Node* parent, const std::string& title,
                                              const std::string& text, const std::string& button,
                                              std::function<void()> onOk) {
        engine::RefPtr<NormalPopup> popup =
            parent ? NormalPopup::createSingleButtonPopup(title, text, button, false) : nullptr;
        if (!popup) {
            modulecommon::logModuleLine("purchase shop: alert \"" + text +
                                        "\" cannot be shown; taken as answered");
            if (onOk) {
                onOk();
            }
            return;
        }
        auto relay = engine::RefPtr<AlertOkRelay>::adopt(new AlertOkRelay(std::move(onOk)));
        popup->setDelegate(relay.get());
        popup->addChild(relay);
        parent->addChild(popup);
    });
}

bool PurchaseShopScreens::showPurchaseShopUI(engine::Node* parent, CollectCallback collect) {
    auto opening = std::make_shared<Opening>(Opening{std::move(collect)});
    auto view = parent ? PurchaseShopUI::create(PurchaseShopHandler::getInstance()->getCatalogue(),
                                                buyFor(opening), closeFor(opening))
                       : nullptr;
    if (!view) {
        return refuse(PurchaseShopUI::LAYOUT_FILE, opening->caller);
    }
    // Free coins are offered elsewhere; the button has no effect in the shop.
    view->hideFreeCoinsButton();
    openShop(parent, view, opening);
    return true;
}

bool PurchaseShopScreens::showMiniShopUI(engine::Node* parent, CollectCallback collect) {
    auto opening = std::make_shared<Opening>(Opening{std::move(collect)});
    auto view = parent ? MiniShopUI::create(PurchaseShopHandler::getInstance()->getCatalogue(),
                                            buyFor(opening), closeFor(opening))
                       : nullptr;
    if (!view) {
        return refuse(MiniShopUI::LAYOUT_FILE, opening->caller);
    }
    engine::Node* remembered = parent;
    view->setMainShopCallback([opening, remembered] {
        if (!opening->active) {
            return;
        }
        // The caller moves on to the main shop, unanswered.
        opening->active = false;
        showPurchaseShopUI(remembered, std::move(opening->caller));
    });
    openShop(parent, view, opening);
    return true;
}
