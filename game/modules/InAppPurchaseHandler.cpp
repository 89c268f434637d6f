/*
 * Carries purchases between the game and the host's store. Requests go out as bridge messages, and
 * the answers come back through callbacks registered in the constructor. A product list must have
 * arrived before a purchase can be sent; it fills m_products, which later answers are matched
 * against. Each purchase sent is noted in m_inFlight and taken out by its answer, so the listener
 * hears one result for it. Receipts arrive separately and are stored in the product.
 */
#include "game/modules/InAppPurchaseHandler.h"

#include "engine/bridge/HostBridge.h"
#include "game/modulecommon/ModuleLog.h"

namespace {
constexpr const char* LOG_PREFIX = "in-app purchase: ";

// The pointer leads into `parameters` and is valid only as long as they are. Null covers both an
// absent key and parameters that aren't a map.
const engine::Value* member(const engine::Value& parameters, const char* key) {
    if (parameters.getType() != engine::Value::Type::Map) {
        return nullptr;
    }
    const auto found = parameters.asValueMap().find(key);
    return found == parameters.asValueMap().end() ? nullptr : &found->second;
}

// A text parameter; nothing when missing or not a text.
std::optional<std::string> textMember(const engine::Value& parameters, const char* key) {
    const engine::Value* value = member(parameters, key);
    if (!value || value->getType() != engine::Value::Type::String) {
        return std::nullopt;
    }
    return value->asString();
}

// An absent key gives an empty text. Unlike textMember, this doesn't check the type of a value
// that is present but converts it with asString.
std::string textOr(const engine::ValueMap& map, const char* key) {
    const auto found = map.find(key);
    return found == map.end() ? std::string() : found->second.asString();
}
}  // namespace

IAPHandler::IAPHandler() {
    auto* bridge = engine::HostBridge::getInstance();
    if (!bridge) {
        // m_registered stays false here, so the destructor won't remove a callback group this
        // object never filled.
        return;
    }
    const auto add = [&](const char* name, void (IAPHandler::*method)(const engine::Value&)) {
        // The callbacks hold a raw `this`, so they may not outlive the handler; the destructor
        // removes the group for that reason.
        bridge->addCallback(CALLBACK_GROUP, name,
                            [this, method](engine::Node*, const engine::Value& parameters) {
                                (this->*method)(parameters);
                            });
    };
    add("onProductRequestSuccess", &IAPHandler::productRequestSuccess);
    add("onProductRequestFailure", &IAPHandler::productRequestFailure);
    add("onUpdateProduct", &IAPHandler::updateProduct);
    add("onSuccess", &IAPHandler::purchaseSucceeded);
    add("onFailure", &IAPHandler::purchaseFailed);
    add("onCanceled", &IAPHandler::purchaseCanceled);
    m_registered = true;
}

IAPHandler::~IAPHandler() {
    if (auto* bridge = engine::HostBridge::getInstance(); bridge && m_registered) {
        bridge->removeCallbackGroup(CALLBACK_GROUP);
    }
}

void IAPHandler::init(const std::vector<std::string>& productIds) {
    engine::ValueVector ids;
    for (const auto& id : productIds) {
        ids.emplace_back(id);
    }
    auto* bridge = engine::HostBridge::getInstance();
    if (!bridge) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + "no host bridge; products unknown");
        return;
    }
    bridge->sendMessage("initIAP", engine::ValueMap{{"products", engine::Value(ids)}}, RECEIVER);
}

void IAPHandler::purchase(const std::string& productId) {
    auto* bridge = engine::HostBridge::getInstance();
    if (!bridge) {
        // Nobody could ever answer: the buyer hears the failure now instead of waiting forever.
        if (m_listener) {
            m_listener->onFailure(productFor(productId), "No store available");
        }
        return;
    }
    // Products come only from a product list answer, so a purchase made before the first one ends
    // here as well.
    if (!m_products.count(productId)) {
        // The store never priced it, and answers about unknown products are ignored: without
        // this the buyer would wait on the loading overlay for good.
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + "purchaseProduct: \"" + productId +
                                    "\" is not a product the store reported; it fails");
        if (m_listener) {
            m_listener->onFailure(Product{}, "Product not known to the store");
        }
        return;
    }
    // Noted before the message goes out, so that an answer arriving during sendMessage already
    // finds it. It is a set: buying the same product twice before an answer leaves one entry, and
    // one answer is passed on.
    m_inFlight.insert(productId);
    bridge->sendMessage("purchaseProduct", engine::ValueMap{{"productID", productId}}, RECEIVER);
}

void IAPHandler::productRequestSuccess(const engine::Value& parameters) {
    const engine::Value* products = member(parameters, "products");
    // A malformed list leaves m_products as it was, so products from an earlier answer can still
    // be bought.
    if (!products || products->getType() != engine::Value::Type::Vector) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) +
                                    "onProductRequestSuccess: products: expected a list, found " +
                                    (products ? products->describe() : std::string("nothing")));
        if (m_listener) {
            m_listener->onProductRequestFailure("Malformed product list");
        }
        return;
    }
    ProductMap reported;
    std::size_t index = 0;
    for (const auto& entry : products->asValueVector()) {
        const auto& map = entry.asValueMap();
        const std::string id = textOr(map, "productIdentifier");
        // One bad entry is skipped and the rest of the list still counts. The index moves on here
        // too, so that later log lines name the right entry.
        if (entry.getType() != engine::Value::Type::Map || id.empty()) {
            modulecommon::logModuleLine(std::string(LOG_PREFIX) +
                                        "onProductRequestSuccess: products[" +
                                        std::to_string(index) + "]: no productIdentifier in " +
                                        entry.describe() + "; skipped");
            ++index;
            continue;
        }
        Product product;
        product.productIdentifier = id;
        product.title = textOr(map, "title");
        product.description = textOr(map, "description");
        const auto price = map.find("price");
        product.price = price == map.end() ? 0.0f : price->second.asFloat();
        product.priceStr = textOr(map, "priceStr");
        product.currencyCode = textOr(map, "currencyCode");
        product.currencySymbol = textOr(map, "currencySymbol");
        // With a repeated identifier the later entry wins.
        reported[id] = product;
        ++index;
    }
    // Replaces the whole map instead of merging: products absent from the new list are gone, and
    // so are receipts stored by updateProduct.
    m_products = std::move(reported);
    if (m_listener) {
        m_listener->onProductRequestSuccess(m_products);
    }
}

void IAPHandler::productRequestFailure(const engine::Value& parameters) {
    if (m_listener) {
        m_listener->onProductRequestFailure(textMember(parameters, "message").value_or(""));
    }
}

void IAPHandler::updateProduct(const engine::Value& parameters) {
    if (m_products.empty()) {
        return;
    }
    // The key is purchasedId here but purchasedID in purchaseAnswered, and key lookup is
    // case-sensitive.
    const auto id = textMember(parameters, "purchasedId");
    const engine::Value* receipt = member(parameters, "receiptInfo");
    const auto found = id ? m_products.find(*id) : m_products.end();
    if (found == m_products.end() || !receipt || receipt->getType() != engine::Value::Type::Map) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) +
                                    "onUpdateProduct: purchasedId/receiptInfo missing or unknown "
                                    "product; receipt not stored");
        return;
    }
    const auto& info = receipt->asValueMap();
    // purchaseAnswered hands out a copy of the product, so the listener sees the receipt in
    // onSuccess only if this update came first.
    found->second.receipt = textOr(info, "receipt");
    found->second.store = textOr(info, "store");
    found->second.signature = textOr(info, "signature");
}

void IAPHandler::purchaseSucceeded(const engine::Value& parameters) {
    purchaseAnswered("onSuccess", parameters, Outcome::success);
}

void IAPHandler::purchaseFailed(const engine::Value& parameters) {
    purchaseAnswered("onFailure", parameters, Outcome::failure);
}

void IAPHandler::purchaseCanceled(const engine::Value& parameters) {
    purchaseAnswered("onCanceled", parameters, Outcome::canceled);
}

void IAPHandler::purchaseAnswered(const char* callback, const engine::Value& parameters,
                                  Outcome outcome) {
    if (m_products.empty() || !m_listener) {
        return;
    }
    const auto id = textMember(parameters, "purchasedID");
    if (!id) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + callback +
                                    ": purchasedID: missing in " + parameters.describe() +
                                    "; every purchase in flight fails");
        // Without an identifier the answer can't be matched to one purchase, so all waiting buyers
        // are told of a failure, even when the callback was onSuccess.
        failAllInFlight("Store answer without a product");
        return;
    }
    // One answer per purchase: a repeated or unasked-for answer must not grant twice.
    if (m_inFlight.erase(*id) == 0) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + callback + ": purchasedID: \"" + *id +
                                    "\" has no purchase in flight; ignored");
        return;
    }
    // A copy, taken once the purchase is out of flight: the listener can buy the same product
    // again or cause a new product list without disturbing this answer.
    const Product product = productFor(*id);
    switch (outcome) {
        case Outcome::success:
            m_listener->onSuccess(product);
            break;
        case Outcome::failure:
            m_listener->onFailure(product, textMember(parameters, "message").value_or(""));
            break;
        case Outcome::canceled:
            m_listener->onCanceled(product);
            break;
    }
}

void IAPHandler::failAllInFlight(const std::string& message) {
    // Moved out before the listener is called, because onFailure may start a new purchase. That
    // one lands in the emptied m_inFlight and neither disturbs this loop nor fails with it.
    const std::set<std::string> waiting = std::move(m_inFlight);
    // A moved-from set is valid but its content is unspecified, so it is emptied explicitly.
    m_inFlight.clear();
    for (const auto& id : waiting) {
        m_listener->onFailure(productFor(id), message);
    }
}

// An unknown identifier gives an empty Product, which can happen when a newer list dropped a
// product still in flight.
Product IAPHandler::productFor(const std::string& id) const {
    const auto found = m_products.find(id);
    return found == m_products.end() ? Product{} : found->second;
}
