#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/value/Value.h"
#include "game/modulecommon/iParseHandler.h"
#include "game/modules/InAppPurchaseHandler.h"

namespace engine {
class EventDispatcher;
class Node;
}  // namespace engine

// One coin bundle of the catalogue. The store fields stay empty (price 12999.34) until the
// store answers.
struct ShopItemModel {
    int rewardAmount = 0;
    int rewardKind = 0;  // 0 coins, 1 anything else
    std::string productId;
    bool isBestValue = false;
    bool isPopular = false;
    std::string currencyCode;
    std::string currencySymbol;
    float price = 12999.34f;
    std::string priceStr;
    float freePercent = 0.0f;
    bool miniShop = false;
};

// What a shop screen (main or mini) does for the handler. Each hook may be empty.
struct PurchaseShopScreen {
    std::function<void(bool visible)> setVisible;
    std::function<void(bool shown)> showLoading;
    std::function<void(const std::vector<ShopItemModel>& items)> setItems;
    // The purchase went through: the screen shows its success view, whose collect button calls
    // PurchaseShopHandler::collectPurchase.
    std::function<void(const ShopItemModel& item)> purchaseFinished;
    std::function<void()> purchaseFailed;
    std::function<void()> remove;
};

// A single-button alert on the parent the shop was opened on; the button calls `onOk`.
using PurchaseAlertPresenter =
    std::function<void(engine::Node* parent, const std::string& title, const std::string& text,
                       const std::string& button, std::function<void()> onOk)>;

// The coin-bundle catalogue (backend class "InAppPurchase", cached, else the packaged file)
// and the purchase flow through the host's store. The screens are views handed in at opening.
class PurchaseShopHandler final : public iParseHandler, public IAPListener {
public:
    using CollectCallback = std::function<void(int coins)>;

    static constexpr const char* CONFIGURATION_CLASS = "InAppPurchase";
    static constexpr const char* CONFIGURATION_FILE = "InAppPurchase.plist";
    static constexpr const char* CACHE_PATH = "ModuleInAppPurchase/InAppPurchase.plist";
    static constexpr const char* TRANSACTION_NUM_KEY = "TRANSACTION_NUM";
    static constexpr const char* HOST_MODULE = "com/tovalune/inapppurchase/InAppPurchaseHandler";
    static constexpr const char* ALERT_TITLE = "InApp Purchase Alert!";
    static constexpr const char* PRODUCTS_FAILED_TEXT =
        "Products Verification Failed! Please try Again";
    static constexpr const char* PURCHASE_FAILED_TEXT =
        "InApp Failed Could Not Able to Connect to Store!";
    static constexpr float UNKNOWN_PRICE = 12999.34f;

    static PurchaseShopHandler* getInstance();
    static void destroyInstance();

    // At start: the store adapter, the host module, search paths, texts and the catalogue.
    // `events` hears the purchase events (the Director's dispatcher when null).
    static void initialize(engine::EventDispatcher* events = nullptr);
    static void setAlertPresenter(PurchaseAlertPresenter presenter);
    // Where the business event of a purchase goes (the game's analytics; none by default, so
    // the module does not pull the analytics service into every build that sells coins).
    using BusinessEventSink = std::function<void(const engine::ValueMap& fields)>;
    static void setBusinessEventSink(BusinessEventSink sink);

    void getConfigurationsFromParse();
    // Applies the rows of an "InAppPurchase" answer; a row without a product id is reported
    // and skipped. Asks the host for the products of the new catalogue.
    void loadParseLocalConfiguration(const engine::ValueMap& configuration,
                                     const std::string& source);

    // Opens a shop on `parent`: `screen` is the main or the mini shop.
    void showShop(engine::Node* parent, PurchaseShopScreen screen, CollectCallback collect);
    void loadShopData();
    void buyProduct(const ShopItemModel& item);
    // The success view's collect: the bought bundle's coins reach the caller once.
    void collectPurchase();
    // A shop closed: without a purchase to collect the caller hears 0.
    void onShopUIClosed();
    void onOkButtonPressed();

    static float getPriceInDouble(const std::string& priceText);
    static void calculateAndSetFreePercent(std::vector<ShopItemModel>& catalogue);

    const std::vector<ShopItemModel>& getCatalogue() const { return m_catalogue; }
    const std::vector<std::string>& getProductIds() const { return m_productIds; }
    bool areProductsLoaded() const { return m_productsLoaded; }
    bool isShopShown() const { return m_shopShown; }
    IAPHandler* getIAPHandler() { return m_iap.get(); }

    void parseDataRetrievedSuccess(const std::string& tag, const engine::Value& data) override;
    void parseDataRetrievedFailed(const std::string& error) override;

    void onInitialized(bool) override {}
    void onSuccess(const Product& product) override;
    void onFailure(const Product& product, const std::string& message) override;
    void onCanceled(const Product& product) override;
    void onRestored(const Product&) override {}
    void onProductRequestSuccess(const ProductMap& products) override;
    void onProductRequestFailure(const std::string& message) override;
    void onRestoreComplete(bool, const std::string&) override {}

private:
    PurchaseShopHandler();
    ~PurchaseShopHandler();

    void loadData();
    void showAlert(const std::string& text, std::function<void()> onOk);
    // A shop closed while a purchase was in flight waits for the last answer.
    void answerClosedShopCaller();
    void removeShop();
    void answerCaller(int coins);

    static PurchaseShopHandler* s_instance;
    static PurchaseAlertPresenter s_alertPresenter;
    static BusinessEventSink s_businessEvents;

    std::unique_ptr<IAPHandler> m_iap;
    std::vector<ShopItemModel> m_catalogue;
    std::vector<std::string> m_productIds;
    bool m_productsLoaded = false;
    bool m_shopShown = false;
    PurchaseShopScreen m_screen;
    engine::Node* m_parent = nullptr;
    CollectCallback m_collect;
    int m_coinsToCollect = 0;
    engine::EventDispatcher* m_events = nullptr;
};
