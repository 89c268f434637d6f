#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/value/Value.h"

// One store product as the host reports it. receipt, store and signature arrive with a
// purchase update.
struct Product {
    std::string productIdentifier;
    std::string title;
    std::string description;
    float price = 0.0f;
    std::string priceStr;
    std::string currencyCode;
    std::string currencySymbol;
    std::string receipt;
    std::string store;
    std::string signature;
};

using ProductMap = std::map<std::string, Product>;

// What the store adapter reports back.
class IAPListener {
public:
    virtual void onInitialized(bool success) = 0;
    virtual void onSuccess(const Product& product) = 0;
    virtual void onFailure(const Product& product, const std::string& message) = 0;
    virtual void onCanceled(const Product& product) = 0;
    virtual void onRestored(const Product& product) = 0;
    virtual void onProductRequestSuccess(const ProductMap& products) = 0;
    virtual void onProductRequestFailure(const std::string& message) = 0;
    virtual void onRestoreComplete(bool success, const std::string& message) = 0;

protected:
    ~IAPListener() = default;
};

// The thin adapter to the host's store module over the host bridge: product requests and
// purchases go out, the host's answers come back as callbacks of group "IAPHandler".
class IAPHandler {
public:
    static constexpr const char* RECEIVER = "ndk-receiver-iap-module";
    static constexpr const char* CALLBACK_GROUP = "IAPHandler";

    // Registers the callbacks with the bridge in charge (none without a bridge).
    IAPHandler();
    // Our registrations end with us, so a late host answer never reaches a dead adapter.
    ~IAPHandler();
    IAPHandler(const IAPHandler&) = delete;
    IAPHandler& operator=(const IAPHandler&) = delete;

    void setListener(IAPListener* listener) { m_listener = listener; }
    void removeListener() {}
    void setDebug(bool) {}
    void refresh() {}
    void restore() {}

    // "initIAP" with "products".
    void init(const std::vector<std::string>& productIds);
    // "purchaseProduct" with "productID"; the purchase waits for the host's answer.
    void purchase(const std::string& productId);

    const ProductMap& getProducts() const { return m_products; }
    const std::set<std::string>& getPurchasesInFlight() const { return m_inFlight; }

    // The host's callbacks (public so the host side can be driven directly in tests).
    void productRequestSuccess(const engine::Value& parameters);
    void productRequestFailure(const engine::Value& parameters);
    void updateProduct(const engine::Value& parameters);
    void purchaseSucceeded(const engine::Value& parameters);
    void purchaseFailed(const engine::Value& parameters);
    void purchaseCanceled(const engine::Value& parameters);

private:
    enum class Outcome { success, failure, canceled };
    void purchaseAnswered(const char* callback, const engine::Value& parameters, Outcome outcome);
    // A purchase answer we cannot attribute: every purchase in flight hears its failure.
    void failAllInFlight(const std::string& message);
    Product productFor(const std::string& id) const;

    ProductMap m_products;
    std::set<std::string> m_inFlight;
    IAPListener* m_listener = nullptr;
    bool m_registered = false;
};
