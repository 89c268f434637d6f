/*
 * Keeps the coin-bundle catalogue and carries a purchase from an opened shop to the store and back
 * to whoever opened it. Start-up applies the local configuration and asks the host for products;
 * their answer fills in prices, recomputes the savings and reveals a waiting shop. Bought coins
 * gather in m_coinsToCollect until they are collected, the shop closes, or an answer arrives with
 * no shop open. The opener's callback is moved out before it is called, so each opening is
 * answered at most once. initialize has to run before purchases, since it creates the store
 * adapter.
 */
#include "game/modules/PurchaseShopHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>

#include "engine/events/EventDispatcher.h"
#include "engine/files/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/storage/KeyValueStore.h"
#include "game/events/CustomEvents.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/RemoteConfigurationCache.h"
#include "game/modules/ModuleEnvironment.h"

PurchaseShopHandler* PurchaseShopHandler::s_instance = nullptr;
PurchaseAlertPresenter PurchaseShopHandler::s_alertPresenter;
PurchaseShopHandler::BusinessEventSink PurchaseShopHandler::s_businessEvents;

namespace {
constexpr const char* LOG_PREFIX = "purchase shop: ";
// No colon here, unlike LOG_PREFIX: readStoredInt appends its own ": " after the module name.
constexpr const char* MODULE = "purchase shop";

void call(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}
}  // namespace

PurchaseShopHandler::PurchaseShopHandler() = default;

PurchaseShopHandler::~PurchaseShopHandler() {
    // getParseClassData was handed this object as its receiver, so the parse side has to drop it
    // before the object goes away.
    ParseHandler::forgetHandler(this);
}

PurchaseShopHandler* PurchaseShopHandler::getInstance() {
    if (!s_instance) {
        s_instance = new PurchaseShopHandler();
    }
    return s_instance;
}

// The alert presenter and the business event sink are static, so they survive this and serve the
// next instance; the catalogue and shop state do not.
void PurchaseShopHandler::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

void PurchaseShopHandler::setAlertPresenter(PurchaseAlertPresenter presenter) {
    s_alertPresenter = std::move(presenter);
}

void PurchaseShopHandler::setBusinessEventSink(BusinessEventSink sink) {
    s_businessEvents = std::move(sink);
}

void PurchaseShopHandler::initialize(engine::EventDispatcher* events) {
    PurchaseShopHandler* handler = getInstance();
    // A repeated call starts over on the same instance, so everything left from an earlier run is
    // cleared first.
    handler->m_catalogue.clear();
    handler->m_productIds.clear();
    handler->m_productsLoaded = false;
    handler->m_shopShown = false;
    handler->m_screen = {};
    handler->m_parent = nullptr;
    handler->m_collect = nullptr;
    handler->m_coinsToCollect = 0;
    if (!events) {
        if (auto* director = engine::Director::getInstance()) {
            events = &director->getEventDispatcher();
        }
    }
    handler->m_events = events;
    // The old adapter must be gone before the new one is built. A plain assignment would construct
    // the new one first, and the old one's destructor would then end registrations in the callback
    // group both share.
    handler->m_iap.reset();
    handler->m_iap = std::make_unique<IAPHandler>();
    // The listener is set before the catalogue load below, because that load already sends the
    // product request whose answer comes back here.
    handler->m_iap->setListener(handler);
    CommonModuleUtils::setupHostModule(HOST_MODULE, "initialize", true);

    auto& files = engine::FileUtils::getInstance();
    files.addSearchPath("ModuleInappPurchaseResources/" + CommonModuleUtils::getDeviceType());
    files.addSearchPath("ModuleInappPurchaseResources");
    files.addSearchPath("ModuleInappPurchaseResources/Configs");
    LocalizationHandler::setDefaultLanguage("en");
    LocalizationHandler::loadCurrentLanguageFile("InappData/", "localizable");
    handler->getConfigurationsFromParse();
}

// The local configuration is applied first and the backend asked afterwards, so the shop never
// waits for the network; the backend's answer only goes to the cache. If no local file is
// readable, the current catalogue is left alone and no product request goes out.
void PurchaseShopHandler::getConfigurationsFromParse() {
    if (const auto cached = modulecommon::loadRemoteConfiguration(CACHE_PATH, CONFIGURATION_FILE)) {
        loadParseLocalConfiguration(cached->configuration, cached->source);
    } else {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + "no readable " + CONFIGURATION_FILE +
                                    "; the shop has no bundles");
    }
    ParseHandler::getParseClassData(CONFIGURATION_CLASS, this);
}

void PurchaseShopHandler::loadParseLocalConfiguration(const engine::ValueMap& configuration,
                                                      const std::string& source) {
    // Both lists are rebuilt from nothing, so store prices from an earlier answer are lost and the
    // placeholder price returns until the host answers again.
    m_catalogue.clear();
    m_productIds.clear();
    const auto results = configuration.find("results");
    if (results == configuration.end() ||
        results->second.getType() != engine::Value::Type::Vector) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + source +
                                    ": results: expected a list of bundles");
    } else {
        // The index advances for skipped rows too, so results[2] in the log is the third row of
        // the source.
        std::size_t index = 0;
        for (const auto& row : results->second.asValueVector()) {
            const std::string where =
                std::string(LOG_PREFIX) + source + ": results[" + std::to_string(index++) + "]";
            const auto& map = row.asValueMap();
            const auto value = [&](const char* key) -> const engine::Value* {
                const auto found = map.find(key);
                return found == map.end() ? nullptr : &found->second;
            };
            const engine::Value* id = value("ProductID_Android");
            if (!id || id->getType() != engine::Value::Type::String || id->asString().empty()) {
                modulecommon::logModuleLine(
                    where + ".ProductID_Android: expected a product id, found " +
                    (id ? id->describe() : std::string("nothing")) + "; bundle skipped");
                continue;
            }
            const engine::Value* amount = value("RewardAmount");
            // The amount must be above zero because calculateAndSetFreePercent divides a price by
            // it.
            if (!amount || !amount->isNumber() || amount->asInt() <= 0) {
                modulecommon::logModuleLine(
                    where + ".RewardAmount: expected a positive number, found " +
                    (amount ? amount->describe() : std::string("nothing")) + "; bundle skipped");
                continue;
            }
            ShopItemModel item;
            item.rewardAmount = amount->asInt();
            // The match ignores case: "Coins" and "COINS" both give kind 0, while a missing type
            // gives 1. The unsigned char parameter matters because tolower is undefined for
            // negative values.
            std::string kind = value("RewardType") ? value("RewardType")->asString() : "";
            std::transform(kind.begin(), kind.end(), kind.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            item.rewardKind = kind == "coins" ? 0 : 1;
            item.productId = id->asString();
            item.isBestValue = value("IsBestValue") && value("IsBestValue")->asBool();
            item.isPopular = value("IsPopular") && value("IsPopular")->asBool();
            item.miniShop = value("MiniShop") && value("MiniShop")->asBool();
            m_catalogue.push_back(item);
            // The ids keep the configuration's order while loadData sorts the catalogue, so an
            // index into one list does not fit the other.
            m_productIds.push_back(item.productId);
        }
    }
    loadData();
    if (m_iap) {
        m_iap->init(m_productIds);
    }
}

// Runs once on the configuration and again when the store answers. The percentages of the first
// run rest on the placeholder price; the second replaces them. Bundles end up largest first, and
// equal amounts keep their previous order.
void PurchaseShopHandler::loadData() {
    calculateAndSetFreePercent(m_catalogue);
    std::stable_sort(m_catalogue.begin(), m_catalogue.end(),
                     [](const ShopItemModel& a, const ShopItemModel& b) {
                         return a.rewardAmount > b.rewardAmount;
                     });
}

void PurchaseShopHandler::calculateAndSetFreePercent(std::vector<ShopItemModel>& catalogue) {
    if (catalogue.empty()) {
        return;
    }
    // The lowest-priced bundle sets the reference price per coin; on a tie the earlier one wins.
    const ShopItemModel* cheapest = &catalogue.front();
    for (const auto& item : catalogue) {
        if (item.price < cheapest->price) {
            cheapest = &item;
        }
    }
    const double pricePerCoin =
        static_cast<double>(cheapest->price) / static_cast<double>(cheapest->rewardAmount);
    // With 100 coins at 0.99 and 500 at 3.99, the larger bundle is worth 4.95 at the reference
    // rate. It saves 19.4 percent, which rounds to 20, the nearest step of five. A bundle dearer
    // than the reference rate shows 0 instead of a negative saving.
    for (auto& item : catalogue) {
        const double value = pricePerCoin * item.rewardAmount;
        // A free bundle (value 0) has nothing to compare against.
        const double percent = value > 0 ? (value - item.price) * 100.0 / value : 0.0;
        const double rounded = 5.0 * std::round(percent / 5.0);
        item.freePercent = rounded < 0 ? 0.0f : static_cast<float>(rounded);
    }
}

float PurchaseShopHandler::getPriceInDouble(const std::string& priceText) {
    // Everything but digits and dots is dropped, so "$1,299.00" becomes "1299.00". Text without a
    // digit fails the scan and gives 0.
    const std::string digits = std::regex_replace(priceText, std::regex("[^0-9.]"), "");
    float price = 0.0f;
    if (std::sscanf(digits.c_str(), "%f", &price) != 1) {
        return 0.0f;
    }
    return price;
}

void PurchaseShopHandler::showShop(engine::Node* parent, PurchaseShopScreen screen,
                                   CollectCallback collect) {
    if (m_collect) {
        // A shop still open for an earlier caller: that caller is answered before it is
        // forgotten.
        answerCaller(0);
    }
    // All opening state is in place before loadShopData, which calls the screen's hooks at once
    // and sends a request whose answer checks m_shopShown.
    m_screen = std::move(screen);
    m_shopShown = true;
    m_parent = parent;
    m_collect = std::move(collect);
    m_coinsToCollect = 0;
    loadShopData();
}

// With prices already known the items are shown at once and no request goes out. Otherwise the
// screen stays hidden behind its loading view until onProductRequestSuccess reveals it or
// onProductRequestFailure removes it.
void PurchaseShopHandler::loadShopData() {
    if (m_productsLoaded) {
        if (m_screen.setItems) {
            m_screen.setItems(m_catalogue);
        }
        return;
    }
    if (m_screen.setVisible) {
        m_screen.setVisible(false);
    }
    if (m_screen.showLoading) {
        m_screen.showLoading(true);
    }
    getConfigurationsFromParse();
}

// This only starts the purchase; the outcome arrives later through onSuccess, onFailure or
// onCanceled. Only the product id is used, so a copy of the bundle from an earlier setItems will
// do.
void PurchaseShopHandler::buyProduct(const ShopItemModel& item) {
    if (m_events) {
        m_events->dispatchCustomEvent(events::INAPP_PURCHASE_MANAGED_BACKGROUND_TASK_STARTED);
    }
    if (m_iap) {
        m_iap->purchase(item.productId);
    }
}

void PurchaseShopHandler::collectPurchase() {
    // The sum is cleared before the caller runs, so a second collect finds nothing left. Purchases
    // of 500 and 100 coins made before collecting arrive as a single 600.
    const int coins = m_coinsToCollect;
    m_coinsToCollect = 0;
    answerCaller(coins);
    removeShop();
}

void PurchaseShopHandler::onShopUIClosed() {
    if (m_screen.showLoading) {
        m_screen.showLoading(false);
    }
    // This has to change before the early return below, because later store answers use it to
    // decide whether the caller is answered directly.
    m_shopShown = false;
    m_screen = {};
    if (m_iap && !m_iap->getPurchasesInFlight().empty()) {
        // Closed while the store is still deciding: the caller hears the purchase's outcome.
        return;
    }
    // Coins bought but not collected yet are still the buyer's.
    const int coins = m_coinsToCollect;
    m_coinsToCollect = 0;
    answerCaller(coins);
}

void PurchaseShopHandler::onOkButtonPressed() {
    answerCaller(0);
}

void PurchaseShopHandler::answerCaller(int coins) {
    // The callback leaves the member before it runs, so it may open another shop without its new
    // callback being wiped afterwards. The explicit null is needed because a moved-from
    // std::function has an unspecified state.
    CollectCallback collect = std::move(m_collect);
    m_collect = nullptr;
    if (collect) {
        collect(coins);
    }
}

// The caller and the parent are left in place, so an alert can still be shown on that parent and
// its OK can still answer the caller.
void PurchaseShopHandler::removeShop() {
    if (m_screen.showLoading) {
        m_screen.showLoading(false);
    }
    call(m_screen.remove);
    m_screen = {};
    m_shopShown = false;
}

// A presenter must accept an empty onOk, since onFailure passes none.
void PurchaseShopHandler::showAlert(const std::string& text, std::function<void()> onOk) {
    if (s_alertPresenter) {
        s_alertPresenter(m_parent, ALERT_TITLE, text, "OK", std::move(onOk));
    } else {
        // Nobody can show the alert, so nobody can press its OK: it counts as pressed.
        call(onOk);
    }
}

void PurchaseShopHandler::parseDataRetrievedSuccess(const std::string& tag,
                                                    const engine::Value& data) {
    if (tag != CONFIGURATION_CLASS) {
        return;
    }
    // Takes effect at the next start; a broken answer is refused and the cache stays.
    modulecommon::storeRemoteConfiguration(CACHE_PATH, data);
}

// There is nothing to roll back, because the local catalogue was applied before the request went
// out.
void PurchaseShopHandler::parseDataRetrievedFailed(const std::string& error) {
    modulecommon::logModuleLine(std::string(LOG_PREFIX) + "backend request failed (" +
                                ParseHandler::tagOfFailure(error) +
                                "); the cached or packaged catalogue stays");
}

void PurchaseShopHandler::onProductRequestSuccess(const ProductMap& products) {
    for (const auto& [id, product] : products) {
        // The search does not stop at the first match, so bundles sharing a product id all get its
        // price. Bundles the store did not name keep the price they had.
        for (auto& item : m_catalogue) {
            if (item.productId != id) {
                continue;
            }
            item.currencyCode = product.currencyCode;
            item.currencySymbol = product.currencySymbol;
            item.price = product.price;
            item.priceStr = product.priceStr;
            // The numeric price is settled before the text below is built from it, so a price
            // recovered from the host's text appears there too.
            if (item.price == 0.0f) {
                item.price = getPriceInDouble(product.priceStr);
            }
            // US dollar prices keep the host's own text; others are rebuilt as code and amount,
            // such as "EUR 4.99". Even the largest float needs at most 45 of the 64 bytes.
            if (item.currencyCode != "USD") {
                char text[64];
                std::snprintf(text, sizeof text, " %.2f", static_cast<double>(item.price));
                item.priceStr = item.currencyCode + text;
            }
        }
    }
    // Savings and order depend on the new prices, so they are redone before the items reach the
    // screen.
    loadData();
    m_productsLoaded = true;
    if (m_shopShown) {
        if (m_screen.showLoading) {
            m_screen.showLoading(false);
        }
        if (m_screen.setItems) {
            m_screen.setItems(m_catalogue);
        }
        if (m_screen.setVisible) {
            m_screen.setVisible(true);
        }
    }
}

void PurchaseShopHandler::onProductRequestFailure(const std::string& message) {
    modulecommon::logModuleLine(std::string(LOG_PREFIX) + "store products failed: " + message);
    // Leaves the next opening to ask the store again. A failure while no shop is shown is only
    // logged.
    m_productsLoaded = false;
    if (m_shopShown) {
        removeShop();
        // The button looks the handler up when pressed instead of capturing this, so an alert that
        // outlives the instance holds no dangling pointer. Pressing OK is what gives the caller
        // its 0.
        showAlert(PRODUCTS_FAILED_TEXT,
                  [] { PurchaseShopHandler::getInstance()->onOkButtonPressed(); });
    }
}

void PurchaseShopHandler::onSuccess(const Product& product) {
    const auto item = std::find_if(
        m_catalogue.begin(), m_catalogue.end(),
        [&](const ShopItemModel& i) { return i.productId == product.productIdentifier; });
    if (item != m_catalogue.end()) {
        // Added rather than assigned, so a second purchase before collecting does not replace the
        // first.
        m_coinsToCollect += item->rewardAmount;
        if (m_screen.purchaseFinished) {
            m_screen.purchaseFinished(*item);
        }
    } else {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + "purchase of \"" +
                                    product.productIdentifier +
                                    "\" is not a bundle of the catalogue; no coins");
    }

    auto& store = modules::store();
    // The first purchase gets number 1, as does one made after an unreadable stored value. The
    // number is stored and flushed before the event carrying it goes out.
    const int transaction = modules::readStoredInt(TRANSACTION_NUM_KEY, MODULE).value_or(0) + 1;
    store.setIntegerForKey(TRANSACTION_NUM_KEY, transaction);
    store.flush();
    engine::ValueMap receipt{{"receipt", product.receipt}, {"store", product.store}};
    if (!product.signature.empty()) {
        receipt["signature"] = product.signature;
    }
    if (s_businessEvents) {
        s_businessEvents(engine::ValueMap{
            {"event_id", "Bundle:" + product.productIdentifier},
            // Cents to the nearest: truncating 0.29f x 100 would report 28.
            {"amount", static_cast<int>(std::lround(static_cast<double>(product.price) * 100.0))},
            {"currency", product.currencyCode},
            {"transaction_num", transaction},
            {"receipt_info", receipt},
        });
    }
    if (m_events) {
        // Listeners get a pointer to this local copy, so they must read the id during the dispatch
        // and not keep the pointer.
        std::string id = product.productIdentifier;
        m_events->dispatchCustomEvent(events::INAPP_PURCHASE_DONE, &id);
    }
    if (!m_shopShown) {
        // No success screen to collect on: the coins go to the caller now.
        const int coins = m_coinsToCollect;
        m_coinsToCollect = 0;
        answerCaller(coins);
    }
}

void PurchaseShopHandler::onFailure(const Product&, const std::string& message) {
    modulecommon::logModuleLine(std::string(LOG_PREFIX) + "purchase failed: " + message);
    call(m_screen.purchaseFailed);
    if (m_screen.showLoading) {
        m_screen.showLoading(false);
    }
    // No OK action is passed: while the shop is still open its caller stays waiting, and the
    // player can try again.
    showAlert(PURCHASE_FAILED_TEXT, nullptr);
    answerClosedShopCaller();
}

// Handled like a failure, but without a log line or an alert.
void PurchaseShopHandler::onCanceled(const Product&) {
    call(m_screen.purchaseFailed);
    if (m_screen.showLoading) {
        m_screen.showLoading(false);
    }
    answerClosedShopCaller();
}

void PurchaseShopHandler::answerClosedShopCaller() {
    // An open shop answers its caller when it closes, and other purchases in flight may still
    // bring coins, so both cases wait. The adapter must take the answered id out of its set before
    // calling the listener, or the last answer would still count as in flight. If a success has
    // already answered the caller, answerCaller finds no callback and does nothing.
    if (!m_shopShown && m_iap && m_iap->getPurchasesInFlight().empty()) {
        answerCaller(0);
    }
}
