/*
 * Drives the shop handler against the real desktop host, from loading the products to handing over
 * the coins. A test first prepares files or an HTTP client, then start() creates the host and the
 * handler, and open() shows a shop whose callbacks write into the fixture's lists. Purchases
 * travel over the bridge and their answers wait in the main thread queue, so nothing arrives until
 * that queue is drained. Some tests call the bridge callbacks directly to play answers that are
 * repeated or incomplete. The last ones cover where the catalogue comes from: the package, a
 * cached file or the backend.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "../ModuleTestFixture.h"
#include "engine/bridge/HostBridge.h"
#include "engine/events/EventDispatcher.h"
#include "engine/network/HttpClient.h"
#include "game/events/CustomEvents.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modules/PurchaseShopHandler.h"
#include "host/DesktopHost.h"
#include "tests/support/LoopbackHttpServer.h"

using test_support::HttpRoute;
using test_support::LoopbackHttpServer;

namespace {

// The shop over the real desktop host and its store catalogue, with a shop screen that
// records what it was told.
class PurchaseShopTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // The default catalogue covers a plain dollar price, a second one to compute savings
        // against, and a price of 0 whose real value stands only in the text. The bundle ending in
        // 1999 is left out, which gives the tests a product that the store does not sell.
        writeCatalogue(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
<dict><key>productIdentifier</key><string>com.tovalune.slots.coins_099</string>
<key>title</key><string>10,000 coins</string><key>description</key><string>Coins</string>
<key>price</key><real>0.99</real><key>priceStr</key><string>$0.99</string>
<key>currencyCode</key><string>USD</string><key>currencySymbol</key><string>$</string></dict>
<dict><key>productIdentifier</key><string>com.tovalune.slots.coins_399</string>
<key>title</key><string>50,000 coins</string><key>description</key><string>Coins</string>
<key>price</key><real>3.99</real><key>priceStr</key><string>$3.99</string>
<key>currencyCode</key><string>USD</string><key>currencySymbol</key><string>$</string></dict>
<dict><key>productIdentifier</key><string>com.tovalune.slots.coins_999</string>
<key>title</key><string>150,000 coins</string><key>description</key><string>Coins</string>
<key>price</key><real>0</real><key>priceStr</key><string>€9.49</string>
<key>currencyCode</key><string>EUR</string><key>currencySymbol</key><string>€</string></dict>
</array></plist>)");
        m_events.addCustomEventListener(
            events::INAPP_PURCHASE_DONE,
            [this](engine::EventCustom& e) {
                // The product id is copied because the event hands over just a pointer to it.
                m_purchasesDone.push_back(*static_cast<std::string*>(e.getUserData()));
            },
            1);
        m_events.addCustomEventListener(
            events::INAPP_PURCHASE_MANAGED_BACKGROUND_TASK_STARTED,
            [this](engine::EventCustom&) { ++m_tasksStarted; }, 1);
        PurchaseShopHandler::setAlertPresenter([this](engine::Node*, const std::string& title,
                                                      const std::string& text, const std::string&,
                                                      std::function<void()> onOk) {
            m_alerts.push_back(title + " / " + text);
            // The OK action is stored and not run, so a test decides when the player confirms the
            // alert.
            m_alertOk = std::move(onOk);
        });
        PurchaseShopHandler::setBusinessEventSink(
            [this](const engine::ValueMap& fields) { m_businessEvents.push_back(fields); });
    }

    // The handler is destroyed before the presenter and sink that it reports to are cleared. Both
    // capture this fixture, so neither may stay registered after it. The bridge lets go of the
    // host before the fixture releases its own share.
    void TearDown() override {
        PurchaseShopHandler::destroyInstance();
        PurchaseShopHandler::setAlertPresenter(nullptr);
        PurchaseShopHandler::setBusinessEventSink(nullptr);
        ParseHandler::setHttpClient(nullptr);
        ParseHandler::setRestRoot("");
        m_bridge.setHost(nullptr);
        m_host.reset();
        ModuleTest::TearDown();
    }

    void writeCatalogue(const std::string& text) { writeFile(m_folder / "Catalogue.plist", text); }

    // The outcome is written to the host's settings file and decides how the store answers
    // purchases. Tests here use "success", "failure" and "cancel". Anything that must be present
    // at start, such as a changed catalogue or a cached file, has to be written before this call.
    void start(const std::string& outcome = "success") {
        host::DesktopHostOptions options;
        options.writableDirectory = m_folder / "host";
        options.log = [this](const std::string& line) { m_hostLog.push_back(line); };
        engine::ValueMap settings{
            {"DESKTOP_STORE_CATALOGUE", (m_folder / "Catalogue.plist").string()},
            {"DESKTOP_STORE_PURCHASE_RESULT", outcome}};
        options.settingsFile = m_folder / "host" / "Settings.plist";
        // The file has to exist before the host is created, since the options carry just its path.
        writeFile(options.settingsFile,
                  engine::serializePropertyList(engine::Value(settings),
                                                engine::PropertyListFormat::Xml));
        m_host = host::createDesktopHost(options, m_bridge.getCallbackChannel());
        // The host is attached before the handler is initialized, so the product request made at
        // start has someone to answer it. The drain then delivers that answer, and tests can check
        // the loaded products right away.
        m_bridge.setHost(m_host);
        PurchaseShopHandler::initialize(&m_events);
        m_queue.drain();
    }

    PurchaseShopHandler& shop() { return *PurchaseShopHandler::getInstance(); }

    // The screen is nothing but callbacks here: each one records what a real shop screen would be
    // told. The last argument of showShop receives the coins once the shop is done, or 0 if
    // nothing was bought.
    void open() {
        PurchaseShopScreen screen;
        screen.setItems = [this](const std::vector<ShopItemModel>& items) { m_shownItems = items; };
        screen.purchaseFinished = [this](const ShopItemModel& item) {
            m_finished.push_back(item.productId);
        };
        screen.purchaseFailed = [this] { ++m_screenFailures; };
        shop().showShop(nullptr, screen, [this](int coins) { m_collected.push_back(coins); });
        m_queue.drain();
    }

    // The reference points into the handler's catalogue, so it must not be kept across a restart.
    // An unknown id marks the test as failed and returns a static empty model, which keeps the
    // reference valid for the caller.
    const ShopItemModel& item(const std::string& id) {
        for (const auto& entry : shop().getCatalogue()) {
            if (entry.productId == id) {
                return entry;
            }
        }
        ADD_FAILURE() << "no bundle " << id;
        static const ShopItemModel none;
        return none;
    }

    // The drain makes the purchase complete before this returns. A test that needs to act between
    // the request and the answer calls buyProduct itself.
    void buy(const std::string& id) {
        shop().buyProduct(item(id));
        m_queue.drain();
    }

    // The bridge is built on the queue, so the queue must be declared first and is destroyed after
    // it.
    engine::MainThreadQueue m_queue;
    engine::HostBridge m_bridge{m_queue};
    std::shared_ptr<host::DesktopHost> m_host;
    engine::EventDispatcher m_events;
    std::vector<std::string> m_hostLog;
    std::vector<std::string> m_purchasesDone;
    int m_tasksStarted = 0;
    std::vector<std::string> m_alerts;
    std::function<void()> m_alertOk;
    std::vector<ShopItemModel> m_shownItems;
    std::vector<std::string> m_finished;
    int m_screenFailures = 0;
    std::vector<int> m_collected;
    std::vector<engine::ValueMap> m_businessEvents;
};

constexpr const char* SMALL = "com.tovalune.slots.coins_099";
constexpr const char* MEDIUM = "com.tovalune.slots.coins_399";
constexpr const char* LARGE = "com.tovalune.slots.coins_999";

TEST_F(PurchaseShopTest, ProductsTakeTheirPricesFromTheHostCatalogue) {
    start();
    ASSERT_TRUE(shop().areProductsLoaded()) << logText();
    EXPECT_FLOAT_EQ(item(SMALL).price, 0.99f);
    EXPECT_EQ(item(SMALL).priceStr, "$0.99");
    EXPECT_FLOAT_EQ(item(MEDIUM).price, 3.99f);
    // 50000 for 3.99 against 10000 for 0.99: worth 4.95, 19.4 % rounds to 20.
    EXPECT_FLOAT_EQ(item(MEDIUM).freePercent, 20.0f);
    // The smallest bundle is the yardstick for the others, so it shows no saving.
    EXPECT_FLOAT_EQ(item(SMALL).freePercent, 0.0f);
    // A store price of 0 reads the price text; not USD shows the code and two decimals.
    EXPECT_FLOAT_EQ(item(LARGE).price, 9.49f);
    EXPECT_EQ(item(LARGE).priceStr, "EUR 9.49");
    // Not in the host's catalogue: never priced.
    EXPECT_FLOAT_EQ(item("com.tovalune.slots.coins_1999").price,
                    PurchaseShopHandler::UNKNOWN_PRICE);
    // Largest bundle first.
    ASSERT_FALSE(shop().getCatalogue().empty());
    // The front entry is the bundle of 1,000,000 coins, which confirms the order by size and not
    // by price.
    EXPECT_EQ(shop().getCatalogue().front().rewardAmount, 1000000);
    open();
    // The screen receives the whole catalogue, including bundles that the store gave no price for.
    EXPECT_EQ(m_shownItems.size(), shop().getCatalogue().size());
}

TEST_F(PurchaseShopTest, ASuccessfulPurchaseCreditsOnceEvenWhenTheHostAnswersTwice) {
    start("success");
    open();
    buy(MEDIUM);
    EXPECT_EQ(m_tasksStarted, 1);
    // The host repeats its answer.
    m_bridge.invokeCallback("onSuccess", engine::Value(engine::ValueMap{{"purchasedID", MEDIUM}}));
    // One entry in each list and a transaction number of 1 show that the repeated answer was not
    // counted as a second purchase.
    EXPECT_EQ(m_finished, std::vector<std::string>{MEDIUM});
    EXPECT_EQ(m_purchasesDone, std::vector<std::string>{MEDIUM});
    EXPECT_EQ(modules::store().getIntegerForKey("TRANSACTION_NUM", 0), 1);
    shop().collectPurchase();
    // The coins were already collected above, so closing must add neither a second 50000 nor a 0.
    shop().onShopUIClosed();
    EXPECT_EQ(m_collected, std::vector<int>{50000});

    open();
    buy(SMALL);
    shop().collectPurchase();
    EXPECT_EQ(m_collected, (std::vector<int>{50000, 10000}));
    EXPECT_EQ(modules::store().getIntegerForKey("TRANSACTION_NUM", 0), 2);
    ASSERT_EQ(m_businessEvents.size(), 2u);
    const engine::ValueMap& first = m_businessEvents[0];
    EXPECT_EQ(first.at("event_id").asString(), std::string("Bundle:") + MEDIUM);
    // Amounts are sent in cents: 3.99 becomes 399.
    EXPECT_EQ(first.at("amount").asInt(), 399);
    EXPECT_EQ(first.at("currency").asString(), "USD");
    EXPECT_EQ(first.at("transaction_num").asInt(), 1);
    EXPECT_EQ(first.at("receipt_info").asValueMap().at("store").asString(), "desktop");
    // The desktop store signs nothing: no empty signature is sent.
    EXPECT_EQ(first.at("receipt_info").asValueMap().count("signature"), 0u);
    // The number continues from the stored count, so the second purchase is reported as 2.
    EXPECT_EQ(m_businessEvents[1].at("transaction_num").asInt(), 2);
}

TEST_F(PurchaseShopTest, AFailedPurchaseAlertsAndCreditsNothing) {
    start("failure");
    open();
    buy(SMALL);
    EXPECT_EQ(m_screenFailures, 1);
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0],
              "InApp Purchase Alert! / InApp Failed Could Not Able to Connect to Store!");
    EXPECT_TRUE(m_purchasesDone.empty());
    EXPECT_EQ(modules::store().getIntegerForKey("TRANSACTION_NUM", 0), 0);
    // Closing after a failure still answers the caller, with 0 coins, so whoever opened the shop
    // is not left waiting.
    shop().onShopUIClosed();
    EXPECT_EQ(m_collected, std::vector<int>{0});
}

TEST_F(PurchaseShopTest, ACancelledPurchaseIsSilent) {
    start("cancel");
    open();
    buy(SMALL);
    // The screen hears a cancel the same way as a failure. The difference is that no alert
    // appears.
    EXPECT_EQ(m_screenFailures, 1);
    EXPECT_TRUE(m_alerts.empty());
    EXPECT_TRUE(m_purchasesDone.empty());
    shop().onShopUIClosed();
    EXPECT_EQ(m_collected, std::vector<int>{0});
}

TEST_F(PurchaseShopTest, AnAnswerWithoutAProductFailsEveryWaitingPurchase) {
    start("success");
    open();
    // Purchases sent while the host is away never get the host's own answer.
    m_bridge.setHost(nullptr);
    shop().getIAPHandler()->purchase(SMALL);
    shop().getIAPHandler()->purchase(MEDIUM);
    // Both requests must be waiting before the answer comes, otherwise the count of failures below
    // would prove nothing.
    ASSERT_EQ(shop().getIAPHandler()->getPurchasesInFlight().size(), 2u);
    // The empty answer does not say which product it is for, so it cannot be matched to one
    // purchase. Both waiting ones fail, which gives two screen failures and an empty waiting list.
    m_bridge.invokeCallback("onSuccess", engine::Value(engine::ValueMap{}));
    EXPECT_EQ(m_screenFailures, 2);
    EXPECT_TRUE(shop().getIAPHandler()->getPurchasesInFlight().empty());
    EXPECT_TRUE(m_purchasesDone.empty());
    EXPECT_TRUE(logHas("purchasedID: missing")) << logText();
}

TEST_F(PurchaseShopTest, AProductListWithoutProductsIsAFailure) {
    start();
    open();
    // The products were loaded by start(). An answer without a list takes that state back instead
    // of keeping the earlier products as loaded.
    m_bridge.invokeCallback("onProductRequestSuccess", engine::Value(engine::ValueMap{}));
    EXPECT_FALSE(shop().areProductsLoaded());
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0],
              "InApp Purchase Alert! / Products Verification Failed! Please try Again");
    // Calling an empty function would throw, so the stored action is checked first. Confirming the
    // alert ends the visit to the shop with 0 coins.
    ASSERT_TRUE(m_alertOk);
    m_alertOk();
    EXPECT_EQ(m_collected, std::vector<int>{0});
}

TEST_F(PurchaseShopTest, ABrokenStoreCatalogueFailsTheProductRequest) {
    // This replaces the catalogue from SetUp and must come before start(), which has the host load
    // it.
    writeCatalogue("not a property list");
    start();
    EXPECT_FALSE(shop().areProductsLoaded());
    EXPECT_FALSE(m_hostLog.empty());
    // The host's first log line has to name the file that it could not read.
    EXPECT_NE(m_hostLog.front().find("Catalogue.plist"), std::string::npos) << m_hostLog.front();
}

TEST_F(PurchaseShopTest, WithoutAReachableBackendThePackagedCatalogueStays) {
    engine::HttpClientSettings settings;
    // The request may take 3 s in total, and the loop below waits 300 times 10 ms, about the same
    // span.
    settings.connectTimeout = std::chrono::milliseconds(2000);
    settings.totalTimeout = std::chrono::milliseconds(3000);
    engine::HttpClient client(m_queue, settings);
    ParseHandler::setHttpClient(&client);
    ParseHandler::setRestRoot(
        "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unusedPort()) + "/1/");
    start();
    // Draining inside the loop is essential: the result of the request is delivered through the
    // queue, and the number in flight would not fall without it.
    for (int i = 0; i < 300 && ParseHandler::getRequestsInFlight() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_queue.drain();
    }
    EXPECT_EQ(ParseHandler::getRequestsInFlight(), 0u);
    EXPECT_EQ(shop().getProductIds().size(), 5u);
    // A failed request must not leave a cache file behind, since the next start would prefer it to
    // the packaged catalogue.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "ModuleInAppPurchase" / "InAppPurchase.plist"));
    EXPECT_TRUE(logHas("cached or packaged catalogue stays")) << logText();
    // The client is a local object, so the handler has to forget it before this function ends.
    ParseHandler::setHttpClient(nullptr);
}

TEST_F(PurchaseShopTest, ACachedCatalogueReplacesThePackagedOne) {
    // The first row writes its reward type with a capital letter and must still be read as kind 0.
    // The second has no product id and must be dropped.
    writeConfiguration(m_folder / "ModuleInAppPurchase" / "InAppPurchase.plist",
                       {row({{"ProductID_Android", SMALL},
                             {"RewardType", "Coins"},
                             {"RewardAmount", 20000},
                             {"MiniShop", true}}),
                        row({{"RewardType", "coins"}, {"RewardAmount", 5}})});
    start();
    // A single id shows that the cached list replaces the packaged one and is not merged into it.
    ASSERT_EQ(shop().getProductIds(), std::vector<std::string>{SMALL});
    EXPECT_EQ(item(SMALL).rewardAmount, 20000);
    EXPECT_EQ(item(SMALL).rewardKind, 0);
    EXPECT_TRUE(item(SMALL).miniShop);
    // The log counts rows from zero, so results[1] is the second row, the one without an id.
    EXPECT_TRUE(logHas("results[1].ProductID_Android")) << logText();
}

TEST_F(PurchaseShopTest, ThePurchaseAmountIsInWholeCents) {
    // This price exposes cut-off fractions: as doubles, 0.29 * 100 is 28.999999999999996, which
    // would be cut to 28. The amount has to be rounded to 29.
    writeCatalogue(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
<dict><key>productIdentifier</key><string>com.tovalune.slots.coins_099</string>
<key>price</key><real>0.29</real><key>priceStr</key><string>$0.29</string>
<key>currencyCode</key><string>USD</string></dict>
</array></plist>)");
    start();
    open();
    buy(SMALL);
    ASSERT_EQ(m_businessEvents.size(), 1u);
    EXPECT_EQ(m_businessEvents[0].at("amount").asInt(), 29);
}

TEST_F(PurchaseShopTest, ABundleTheStoreDoesNotSellFails) {
    start();
    open();
    // The bundle is in the shop's catalogue but not in the host's. The purchase must end in one
    // failure and one alert and leave nothing waiting.
    buy("com.tovalune.slots.coins_1999");
    EXPECT_EQ(m_screenFailures, 1);
    EXPECT_EQ(m_alerts.size(), 1u);
    EXPECT_TRUE(shop().getIAPHandler()->getPurchasesInFlight().empty());
}

TEST_F(PurchaseShopTest, AShopClosedDuringAPurchaseStillHandsOverTheCoins) {
    start();
    open();
    // The buy() helper is avoided because it would drain the queue at once. Here the answer has to
    // stay undelivered until after the shop is closed.
    shop().buyProduct(item(LARGE));
    // The store answers after the player closed the shop.
    shop().onShopUIClosed();
    // With a purchase still open, closing holds the answer back. Reporting 0 here would end the
    // visit before the coins arrive.
    EXPECT_TRUE(m_collected.empty());
    m_queue.drain();
    // The late answer delivers the coins by itself, without a call to collectPurchase.
    EXPECT_EQ(m_collected, std::vector<int>{150000});
}

TEST_F(PurchaseShopTest, ABackendAnswerIsCachedForTheNextStart) {
    LoopbackHttpServer server;
    HttpRoute route;
    // The amount of 77777 differs from the 50000 that this product gives in the packaged
    // catalogue, so it shows which source was used.
    route.body = R"({"results":[{"ProductID_Android":"com.tovalune.slots.coins_399",)"
                 R"("RewardType":"coins","RewardAmount":77777,"IsBestValue":true,)"
                 R"("IsPopular":false,"MiniShop":true}]})";
    server.setRoute("/1/classes/InAppPurchase", route);
    engine::HttpClient client(m_queue);
    ParseHandler::setHttpClient(&client);
    ParseHandler::setRestRoot(server.url("/1/"));
    start();
    for (int i = 0; i < 300 && ParseHandler::getRequestsInFlight() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_queue.drain();
    }
    // This start keeps the packaged catalogue; the answer waits for the next one.
    EXPECT_EQ(shop().getProductIds().size(), 5u);
    ASSERT_TRUE(std::filesystem::exists(m_folder / "ModuleInAppPurchase" / "InAppPurchase.plist"))
        << logText();
    // Destroying the handler and starting again stands for a restart of the game. The client is
    // detached first, so the second catalogue can come from the cached file but not from the
    // server.
    PurchaseShopHandler::destroyInstance();
    ParseHandler::setHttpClient(nullptr);
    start();
    ASSERT_EQ(shop().getProductIds(), std::vector<std::string>{MEDIUM});
    EXPECT_EQ(item(MEDIUM).rewardAmount, 77777);
    EXPECT_TRUE(item(MEDIUM).isBestValue);
}

}  // namespace
