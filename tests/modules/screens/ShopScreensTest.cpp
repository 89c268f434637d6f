/*
 * Runs the main shop, the mini shop and the purchase success screen against a desktop host that
 * plays the store. start() writes the host's settings, connects it through the bridge and
 * initialises the purchase handler; store answers then wait in `queue` until a test drains it,
 * which lets a test look at the screen while a purchase is still undecided. What the caller of a
 * shop hears is gathered in `collected`: the bought coins, or 0 when the visit ends without a
 * purchase. Tests that call start() in a loop destroy the purchase handler at the end of each
 * round.
 */
#include <gtest/gtest.h>

#include <optional>

#include "../ModuleTestFixture.h"
#include "engine/bridge/HostBridge.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/CoinAnimationRequest.h"
#include "game/events/CustomEvents.h"
#include "game/modules/screens/MiniShopUI.h"
#include "game/modules/screens/PurchaseShopScreens.h"
#include "game/modules/screens/PurchaseShopUI.h"
#include "game/modules/screens/PurchaseSuccessUI.h"
#include "game/popup/NormalPopup.h"
#include "host/DesktopHost.h"
#include "tests/hud/ScreenTestSupport.h"

namespace {

// Sold at $0.99 for 10,000 coins.
constexpr const char* SMALL = "com.tovalune.slots.coins_099";
// Sold at $3.99 for 50,000 coins.
constexpr const char* MEDIUM = "com.tovalune.slots.coins_399";

// The shops on a phone-sized screen over the real desktop host and its store catalogue; the
// caller's collect callback records what it hears.
class ShopScreensTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        screen.emplace();
        // The shared pictures by their own names, as the game's search paths give them.
        engine::FileUtils::getInstance().addSearchPath(uiPictures(), false);
        // The store sells the packaged bundles at the packaged catalogue's prices.
        std::filesystem::copy_file(
            std::filesystem::path(SLOTS_SOURCE_DIR) / "content/data/StoreCatalogue.plist",
            m_folder / "Catalogue.plist", std::filesystem::copy_options::overwrite_existing);
        // The failure messages appear as popups through this presenter; TearDown takes it out
        // again because it is set on the handler class and not on an instance.
        PurchaseShopScreens::installAlertPresenter();
        coinFlights = screen->countEvent(events::ANIMATION_CONTAINER_COINS_ANIMATION_EVENT);
        purchasesDone = screen->countEvent(events::INAPP_PURCHASE_DONE);
    }

    void TearDown() override {
        // A success screen still on the layer hands over its coins when it is removed, so the
        // layer is emptied while `collected` and the handler are still alive.
        screen->popupLayer->removeAllChildren();
        engine::FileUtils::getInstance().removeSearchPath(uiPictures());
        // The handler was initialised with the event dispatcher of `screen`, so it has to go
        // before the screen is reset.
        PurchaseShopHandler::destroyInstance();
        PurchaseShopHandler::setAlertPresenter(nullptr);
        // The bridge lets go of the host before the fixture drops its own pointer.
        bridge.setHost(nullptr);
        host.reset();
        screen.reset();
        ModuleTest::TearDown();
    }

    static std::string uiPictures() { return std::string(SLOTS_CONTENT_DIR) + "/gfx/HDR/ui"; }

    // `outcome` is how the store will decide the purchases of this host: the tests use "success",
    // "failure" and "cancel".
    void start(const std::string& outcome = "success") {
        host::DesktopHostOptions options;
        options.writableDirectory = m_folder / "host";
        engine::ValueMap settings{
            {"DESKTOP_STORE_CATALOGUE", (m_folder / "Catalogue.plist").string()},
            {"DESKTOP_STORE_PURCHASE_RESULT", outcome}};
        options.settingsFile = m_folder / "host" / "Settings.plist";
        // The settings file has to be on disk before the host is created from these options.
        writeFile(options.settingsFile,
                  engine::serializePropertyList(engine::Value(settings),
                                                engine::PropertyListFormat::Xml));
        host = host::createDesktopHost(options, bridge.getCallbackChannel());
        bridge.setHost(host);
        PurchaseShopHandler::initialize(&screen->director.getEventDispatcher());
        // Delivers the store's first answers, so that a shop opened after start() shows its
        // bundles straight away and not the loading overlay.
        queue.drain();
    }

    // The returned callback writes into this fixture, so it must not be called after the fixture
    // is gone.
    PurchaseShopHandler::CollectCallback recorder() {
        return [this](int coins) { collected.push_back(coins); };
    }

    // The only node of that type on the popup layer, or null.
    template <class T>
    T* shown() const {
        T* found = nullptr;
        for (const auto& child : screen->popupLayer->getChildren()) {
            if (auto* node = dynamic_cast<T*>(child.get())) {
                // Fails the test if a popup was opened on top of another of its kind, for example
                // a second success screen after a repeated answer.
                EXPECT_EQ(found, nullptr) << "two of a kind on screen";
                found = node;
            }
        }
        return found;
    }

    // Reports the missing name and returns null; a null parent is accepted too, so nested lookups
    // do not crash here.
    template <class T>
    T* widget(engine::Node* parent, const char* name) {
        T* found = parent ? parent->getDescendantByName<T>(name) : nullptr;
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Taps the buy button of the cell that sells `productId`.
    void tapBuy(engine::Node* shop, const std::string& productId) {
        auto* cells = shop->getDescendantByName("cells_layout");
        ASSERT_TRUE(cells);
        for (const auto& child : cells->getChildren()) {
            engine::Node* button = child->getDescendantByName("buy_button");
            const std::string price = widget<engine::Text>(button, "buy_button_label")->getString();
            const bool small = price == "$0.99";
            // For SMALL the price must be $0.99. For any other id it must be $3.99, so SMALL and
            // MEDIUM are the two ids this helper can tell apart.
            if ((productId == SMALL) == small && (productId == SMALL || price == "$3.99")) {
                screen->tapNode(button);
                // Leaves at once, because the tap may change the popups and the loop must not go
                // on over the cells.
                return;
            }
        }
        ADD_FAILURE() << "no cell sells " << productId;
    }

    void look(const std::string& name) {
        if (const char* dir = std::getenv("SLOTS_SCREENSHOT_DIR")) {
            engine::saveImagePng(screen->draw(), std::string(dir) + "/" + name + ".png");
        }
    }

    std::optional<GameScreen> screen;
    // Declared before `bridge`, which is built on it: members are initialised in the order of
    // their declaration.
    engine::MainThreadQueue queue;
    engine::HostBridge bridge{queue};
    std::shared_ptr<host::DesktopHost> host;
    std::vector<int> collected;
    // Counts coin animation events; a test may write 0 through the pointer to start again.
    int* coinFlights = nullptr;
    // Counts finished purchases over the whole test, across several calls of start().
    int* purchasesDone = nullptr;
};

TEST_F(ShopScreensTest, TheMainShopListsEveryBundleAndClosesByTapOrBackKey) {
    start();
    // The second round also shows that the shop can be opened again after it was closed.
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "close button");
        collected.clear();
        ASSERT_TRUE(PurchaseShopScreens::showPurchaseShopUI(screen->popupLayer, recorder()));
        screen->frames(2);
        auto* shop = shown<PurchaseShopUI>();
        ASSERT_TRUE(shop);
        EXPECT_FALSE(shop->isLoadingShown());
        const auto& cells = shop->getCellsLayout()->getChildren();
        ASSERT_EQ(cells.size(), 5u);
        // Largest first, top down; the 50,000 bundle is 20 % free against the 0.99 one.
        EXPECT_EQ(widget<engine::Text>(cells[0].get(), "amount_label")->getString(), "1,000,000");
        // Y grows upwards, so the larger value belongs to the upper cell.
        EXPECT_GT(cells[0]->getPositionY(), cells[1]->getPositionY());
        engine::Node* medium = cells[3].get();
        EXPECT_EQ(widget<engine::Text>(medium, "amount_label")->getString(), "50,000");
        EXPECT_EQ(widget<engine::Text>(medium, "buy_button_label")->getString(), "$3.99");
        EXPECT_TRUE(widget<engine::Node>(medium, "sale_bg")->isVisible());
        EXPECT_EQ(widget<engine::Text>(medium, "sale_label")->getString(), "20 %");
        // The last cell is the smallest bundle, the one the others are measured against, so it has
        // no sale mark of its own.
        EXPECT_FALSE(widget<engine::Node>(cells[4].get(), "sale_bg")->isVisible());
        EXPECT_EQ(widget<engine::Text>(shop, "title_label")->getString(), "SHOP");
        EXPECT_FALSE(widget<engine::Node>(shop, "free_coins_button")->isVisible());
        if (!byBackKey) {
            look("shop_main");
            screen->tapNode(widget<engine::Node>(shop, "close_btn"));
        } else {
            screen->backKey();
        }
        EXPECT_EQ(shown<PurchaseShopUI>(), nullptr);
        // Closing without buying still answers the caller, exactly once and with 0.
        EXPECT_EQ(collected, std::vector<int>{0});
        EXPECT_FALSE(PurchaseShopHandler::getInstance()->isShopShown());
    }
}

TEST_F(ShopScreensTest, APurchaseAnsweredTwiceIsCreditedOnceOnCollect) {
    // Each round makes one purchase and sends its answer twice; the rounds differ in how the
    // success screen is left.
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "collect button");
        collected.clear();
        *coinFlights = 0;
        start();
        ASSERT_TRUE(PurchaseShopScreens::showPurchaseShopUI(screen->popupLayer, recorder()));
        screen->frames(1);
        auto* shop = shown<PurchaseShopUI>();
        ASSERT_TRUE(shop);
        tapBuy(shop, MEDIUM);
        // The store decides: the overlay is up and the back key leaves the shop alone.
        EXPECT_TRUE(shop->isLoadingShown());
        // The purchase is undecided until the queue is drained, so closing now would leave its
        // answer without a shop.
        screen->backKey();
        EXPECT_EQ(shown<PurchaseShopUI>(), shop);
        // A tap outside the overlay's wheel buys nothing more.
        tapBuy(shop, SMALL);
        queue.drain();
        screen->frames(1);
        // The host repeats its answer.
        bridge.invokeCallback("onSuccess",
                              engine::Value(engine::ValueMap{{"purchasedID", MEDIUM}}));
        // Handles anything the repeated answer queued; there must still be a single success
        // screen, which shown() checks.
        queue.drain();
        EXPECT_EQ(shown<PurchaseShopUI>(), nullptr);
        auto* success = shown<PurchaseSuccessUI>();
        ASSERT_TRUE(success);
        EXPECT_EQ(widget<engine::Text>(success, "credit_label")->getString(), "50,000");
        EXPECT_TRUE(collected.empty()) << "coins come on collect";
        if (!byBackKey) {
            look("shop_success");
            screen->tapNode(success->getCollectButton());
            // The second tap falls into the time in which the screen is still up but already
            // collected.
            screen->tapNode(success->getCollectButton());
        } else {
            screen->backKey();
            screen->backKey();
        }
        // The coins are reported at the tap, before the screen goes away REMOVE_DELAY seconds
        // later; the same check after the delay shows that the removal does not report them again.
        EXPECT_EQ(collected, std::vector<int>{50000});
        EXPECT_EQ(*coinFlights, 1);
        screen->seconds(PurchaseSuccessUI::REMOVE_DELAY + 0.1f);
        EXPECT_EQ(shown<PurchaseSuccessUI>(), nullptr);
        EXPECT_EQ(collected, std::vector<int>{50000});
        // The next round calls start() again and needs a new handler for the new host.
        PurchaseShopHandler::destroyInstance();
    }
    // Two rounds with one purchase each give 2, although four success answers came in. The stored
    // transaction number agrees, as it lives in the store and survives the new handler.
    EXPECT_EQ(*purchasesDone, 2);
    EXPECT_EQ(modules::store().getIntegerForKey("TRANSACTION_NUM", 0), 2);
}

TEST_F(ShopScreensTest, ASuccessScreenTakenAwayStillHandsOverTheCoins) {
    start();
    PurchaseShopScreens::showPurchaseShopUI(screen->popupLayer, recorder());
    tapBuy(shown<PurchaseShopUI>(), SMALL);
    queue.drain();
    ASSERT_TRUE(shown<PurchaseSuccessUI>());
    // A scene change clears the popups.
    screen->popupLayer->removeAllChildren();
    EXPECT_EQ(collected, std::vector<int>{10000});
}

TEST_F(ShopScreensTest, FailureShowsTheAlertAndCancelShowsNothing) {
    // The store's decision and whether the player is told about it; a player who cancelled already
    // knows.
    struct Case {
        const char* outcome;
        bool alert;
    };
    for (const Case& c : {Case{"failure", true}, Case{"cancel", false}}) {
        SCOPED_TRACE(c.outcome);
        collected.clear();
        start(c.outcome);
        PurchaseShopScreens::showPurchaseShopUI(screen->popupLayer, recorder());
        auto* shop = shown<PurchaseShopUI>();
        ASSERT_TRUE(shop);
        tapBuy(shop, SMALL);
        queue.drain();
        screen->frames(1);
        // The shop stays, ready for another try.
        EXPECT_EQ(shown<PurchaseShopUI>(), shop);
        EXPECT_FALSE(shop->isLoadingShown());
        EXPECT_EQ(shown<PurchaseSuccessUI>(), nullptr);
        auto* alert = shown<NormalPopup>();
        EXPECT_EQ(alert != nullptr, c.alert);
        if (alert) {
            EXPECT_EQ(alert->getMessageDescription(),
                      "InApp Failed Could Not Able to Connect to Store!");
            look("shop_failure");
            screen->tapNode(alert->getOkButton());
            EXPECT_EQ(shown<NormalPopup>(), nullptr);
        }
        // Neither outcome ends the visit: the caller hears nothing until the shop is closed, and
        // then 0.
        EXPECT_TRUE(collected.empty());
        screen->tapNode(widget<engine::Node>(shop, "close_btn"));
        EXPECT_EQ(collected, std::vector<int>{0});
        // A purchase that did not succeed must not count as a transaction.
        EXPECT_EQ(modules::store().getIntegerForKey("TRANSACTION_NUM", 0), 0);
        PurchaseShopHandler::destroyInstance();
    }
}

TEST_F(ShopScreensTest, TheMiniShopOffersThreeBundlesAndHandsOverToTheMainShop) {
    start();
    ASSERT_TRUE(PurchaseShopScreens::showMiniShopUI(screen->popupLayer, recorder()));
    screen->frames(1);
    auto* mini = shown<MiniShopUI>();
    ASSERT_TRUE(mini);
    const auto& cells = mini->getCellsLayout()->getChildren();
    ASSERT_EQ(cells.size(), 3u);
    // The packaged catalogue marks 10,000 and 50,000; 150,000 (first of the rest in the
    // catalogue's largest-first order is 1,000,000) tops it up.
    std::vector<std::string> amounts;
    for (const auto& cell : cells) {
        amounts.push_back(widget<engine::Text>(cell.get(), "credits_label")->getString());
    }
    // The two marked bundles and the first of the rest, shown smallest first although the
    // catalogue runs the other way.
    EXPECT_EQ(amounts, (std::vector<std::string>{"10,000", "50,000", "1,000,000"}));
    // The coin picture goes with the position of the cell: coin_0 in the first, coin_2 in the
    // third.
    EXPECT_TRUE(widget<engine::Node>(cells[0].get(), "coin_0")->isVisible());
    EXPECT_FALSE(widget<engine::Node>(cells[0].get(), "coin_1")->isVisible());
    EXPECT_TRUE(widget<engine::Node>(cells[2].get(), "coin_2")->isVisible());
    // The same bundle reads "20 %" in the main shop; the mini shop writes the label differently.
    EXPECT_EQ(widget<engine::Text>(cells[1].get(), "sale_label")->getString(), "-20%");
    look("shop_mini");
    // The main shop takes over the caller's callback, so the mini shop has to close without
    // answering. The single 0 comes when the main shop is closed.
    screen->tapNode(widget<engine::Node>(mini, "shop_btn"));
    EXPECT_EQ(shown<MiniShopUI>(), nullptr);
    auto* shop = shown<PurchaseShopUI>();
    ASSERT_TRUE(shop);
    EXPECT_TRUE(collected.empty()) << "the caller waits for the main shop";
    screen->backKey();
    EXPECT_EQ(collected, std::vector<int>{0});

    // Closed by its own cross and by the back key.
    for (bool byBackKey : {false, true}) {
        collected.clear();
        PurchaseShopScreens::showMiniShopUI(screen->popupLayer, recorder());
        // Looked up again, since the earlier mini shop is gone from the layer and the old pointer
        // must not be used.
        mini = shown<MiniShopUI>();
        ASSERT_TRUE(mini);
        if (byBackKey) {
            screen->backKey();
        } else {
            screen->tapNode(widget<engine::Node>(mini, "close_btn"));
        }
        EXPECT_EQ(shown<MiniShopUI>(), nullptr);
        EXPECT_EQ(collected, std::vector<int>{0});
    }
}

// Needs no screen, host or fixture: chooseItems() is called directly on hand-made catalogues,
// which are given largest first like the packaged one.
TEST(MiniShopChoiceTest, MarkedBundlesFirstThreeSmallestFirstToppedUpFromTheRest) {
    // Sets the two members the expected lists depend on and leaves the others at their defaults.
    const auto bundle = [](int coins, bool mini) {
        ShopItemModel item;
        item.rewardAmount = coins;
        item.miniShop = mini;
        return item;
    };
    struct Case {
        std::vector<ShopItemModel> catalogue;
        std::vector<int> shown;
    };
    // In the first case 400, 300 and 100 are marked ahead of 50, so 50 is left out and the three
    // are turned round. In the second, 200 is topped up with 400 and 300, and 100 is left out.
    // Catalogues with fewer than three bundles are shown as they are, down to an empty list.
    const Case cases[] = {
        // Four marked: the first three of them, smallest first.
        {{bundle(400, true), bundle(300, true), bundle(200, false), bundle(100, true),
          bundle(50, true)},
         {100, 300, 400}},
        // One marked: it and the first two others.
        {{bundle(400, false), bundle(300, false), bundle(200, true), bundle(100, false)},
         {200, 300, 400}},
        {{bundle(400, false)}, {400}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> shown;
        for (const auto& item : MiniShopUI::chooseItems(c.catalogue)) {
            shown.push_back(item.rewardAmount);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(ShopScreensTest, ProductsTheStoreCannotVerifyCloseTheShopWithAnAlert) {
    start();
    PurchaseShopScreens::showPurchaseShopUI(screen->popupLayer, recorder());
    // The effect is checked right after this call with no drain in between, so the failure has to
    // be handled inside it.
    bridge.invokeCallback("onProductRequestFailure",
                          engine::Value(engine::ValueMap{{"message", "no store"}}));
    EXPECT_EQ(shown<PurchaseShopUI>(), nullptr);
    auto* alert = shown<NormalPopup>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->getMessageDescription(), "Products Verification Failed! Please try Again");
    // The alert has replaced the shop, but the caller is answered only when the alert is closed.
    EXPECT_TRUE(collected.empty());
    screen->backKey();
    EXPECT_EQ(collected, std::vector<int>{0});

    // Opened again with the products unknown: the shop hides behind the loading overlay until
    // the store answers.
    collected.clear();
    // After the failure the products are unknown, so this opening asks the store again and its
    // answer waits in the queue. That gives the test a moment to see the hidden shop before it
    // drains.
    PurchaseShopScreens::showPurchaseShopUI(screen->popupLayer, recorder());
    auto* shop = shown<PurchaseShopUI>();
    ASSERT_TRUE(shop);
    EXPECT_FALSE(shop->isVisible());
    EXPECT_TRUE(shop->isLoadingShown());
    queue.drain();
    EXPECT_TRUE(shop->isVisible());
    EXPECT_FALSE(shop->isLoadingShown());
    EXPECT_EQ(shop->getCellsLayout()->getChildren().size(), 5u);
}

TEST_F(ShopScreensTest, AShopWhoseLayoutCannotBeReadAnswersZeroAndNamesTheFile) {
    start();
    // FileUtils is shared by the whole process, so the paths are saved here and put back right
    // after the attempt; later checks and tests depend on them.
    const auto paths = engine::FileUtils::getInstance().getSearchPaths();
    // Without the layouts folder nothing can be shown.
    for (const std::string& path : GameScreen::paths()) {
        engine::FileUtils::getInstance().removeSearchPath(path);
    }
    engine::FileUtils::getInstance().removeSearchPath(uiPictures());
    // Returns false and still answers the callback with 0, so a caller that waits for the callback
    // alone is not left hanging.
    EXPECT_FALSE(PurchaseShopScreens::showMiniShopUI(screen->popupLayer, recorder()));
    engine::FileUtils::getInstance().setSearchPaths(paths);
    EXPECT_EQ(collected, std::vector<int>{0});
    EXPECT_TRUE(logHas("MiniShopUI.csb")) << logText();
    // A failed showing must not leave a half-built popup behind that would catch the taps.
    EXPECT_TRUE(screen->popupLayer->getChildren().empty());
}

TEST_F(ShopScreensTest, ABrokenCatalogueRowIsNamedAndTheShopShowsTheRest) {
    // Written before start(), so the file is in place when the handler is initialised. The second
    // row has text where a number belongs.
    writeConfiguration(m_folder / "ModuleInAppPurchase" / "InAppPurchase.plist",
                       {row({{"ProductID_Android", SMALL}, {"RewardAmount", 10000}}),
                        row({{"ProductID_Android", MEDIUM}, {"RewardAmount", "lots"}})});
    start();
    PurchaseShopScreens::showPurchaseShopUI(screen->popupLayer, recorder());
    auto* shop = shown<PurchaseShopUI>();
    ASSERT_TRUE(shop);
    // The good first row is kept, which makes one cell; one bad row does not empty the catalogue.
    ASSERT_EQ(shop->getCellsLayout()->getChildren().size(), 1u);
    EXPECT_TRUE(logHas("InAppPurchase.plist")) << logText();
    // Rows are counted from 0, so results[1] is the second row. With the file name and the
    // offending value the log is enough to find the mistake.
    EXPECT_TRUE(logHas("results[1].RewardAmount")) << logText();
    EXPECT_TRUE(logHas("lots")) << logText();
    screen->backKey();
    EXPECT_EQ(collected, std::vector<int>{0});
}

}  // namespace
