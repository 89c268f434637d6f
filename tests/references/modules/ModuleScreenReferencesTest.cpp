// The reward modules' screens against their reference screenshots, each with one element
// hidden to show the tolerance would notice it missing, and each closed by a tap and by the
// back key leaving nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../../modules/ModuleTestFixture.h"
#include "engine/json/ConfigReader.h"
#include "engine/ui/Button.h"
#include "game/modules/ConsecutiveDayBonusConfig.h"
#include "game/modules/WheelSpinMotion.h"
#include "game/modules/screens/ConsecutiveDayBonusDialog.h"
#include "game/modules/screens/MiniShopUI.h"
#include "game/modules/screens/PurchaseShopUI.h"
#include "game/modules/screens/PurchaseSuccessUI.h"
#include "game/modules/screens/TovaluneMultiplierLayer.h"
#include "game/modules/screens/WheelSpinLayer.h"
#include "tests/references/ReferenceCheck.h"

namespace {

// Compares the shops, the purchase success screen, the daily bonus and the wheel with stored
// pictures, then closes them and checks what they paid. Purchases, installed games and the wheel's
// random numbers are replaced by fixed ones, so the pictures do not change from run to run.
// Payments are gathered in vectors, where a second payment shows as an extra element. The wheel
// tests add a step of their own: they read the colour drawn under the pointer and hold it against
// the prize table.
constexpr double TOLERANCE = 0.01;

// The product id is made from the price, for example coins_$0.99, so two bundles with the same
// price would share an id.
ShopItemModel bundle(int coins, const char* price, float free, bool mini, bool best = false,
                     bool popular = false) {
    ShopItemModel item;
    item.rewardAmount = coins;
    item.productId = std::string("coins_") + price;
    item.priceStr = price;
    item.freePercent = free;
    item.miniShop = mini;
    item.isBestValue = best;
    item.isPopular = popular;
    return item;
}

// Five bundles from the dearest to the cheapest. Three are marked for the mini shop: 1000000,
// 50000 and 10000 coins. The first is also the best value and the 150000 one the popular one.
std::vector<ShopItemModel> catalogue() {
    return {bundle(1000000, "$49.99", 50, true, true), bundle(350000, "$19.99", 40, false),
            bundle(150000, "$8.99", 40, false, false, true), bundle(50000, "$3.99", 20, true),
            bundle(10000, "$0.99", 0, true)};
}

// The screen is an optional so that it can be built after ModuleTest::SetUp and destroyed before
// ModuleTest::TearDown; a plain member would outlive the base class's teardown.
class ModuleScreenReferencesTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        screen.emplace();
        auto& files = engine::FileUtils::getInstance();
        for (const std::string& path : pictures()) {
            files.addSearchPath(path, false);
        }
        // The modules' English texts, as their handlers load them at start.
        const std::string resources = std::string(SLOTS_SOURCE_DIR) + "/game/modules/resources/";
        for (const char* table : {"ModuleInappPurchaseResources/InappData/localizable_en.json",
                                  "ModuleConsecutiveDayResources/Configs/localizable_en.json",
                                  "BonusGameWheelSpinResources/ModuleWheelSpinFiles/"
                                  "localizable_en.json"}) {
            std::ifstream in(resources + table);
            std::stringstream text;
            text << in.rdbuf();
            engine::json::ConfigReport report(table);
            // Names the table that failed. As a fatal failure in SetUp it also skips the test
            // body, so no picture is compared with texts missing.
            ASSERT_TRUE(LocalizationHandler::loadFromText(text.str(), report)) << table;
        }
        startChildren = screen->scene->getChildrenCount();
    }
    void TearDown() override {
        // Popups are removed while the screen, the search paths and the base fixture are still
        // there.
        screen->popupLayer->removeAllChildren();
        for (const std::string& path : pictures()) {
            engine::FileUtils::getInstance().removeSearchPath(path);
        }
        screen.reset();
        ModuleTest::TearDown();
    }
    // Used by both SetUp and TearDown, so the paths removed are exactly the ones added.
    static std::vector<std::string> pictures() {
        return {std::string(SLOTS_CONTENT_DIR) + "/gfx/HDR",
                std::string(SLOTS_CONTENT_DIR) + "/gfx/HDR/ui"};
    }

    // The layer becomes the owner, and the raw pointer is good while it holds the node. Null is
    // reported and passed on for the caller to assert on.
    engine::Node* add(engine::RefPtr<engine::Node> node) {
        EXPECT_TRUE(node);
        if (!node) {
            return nullptr;
        }
        screen->popupLayer->addChild(node);
        return node.get();
    }
    // Checks the scene as well as the layer, against the count taken at the end of SetUp.
    void expectNothingLeft() {
        EXPECT_EQ(screen->popupLayer->getChildrenCount(), 0u) << "the screen left something";
        EXPECT_EQ(screen->scene->getChildrenCount(), startChildren);
    }

    std::optional<GameScreen> screen;
    std::size_t startChildren = 0;
};

TEST_F(ModuleScreenReferencesTest, TheShopsMatchTheirReferencesAndCloseByTapOrBackKey) {
    // A shop by its picture's name and the way to open it with a callback that counts closings.
    struct Case {
        const char* name;
        std::function<engine::RefPtr<engine::Node>(std::function<void()> closed)> open;
    };
    const std::vector<Case> cases = {
        {"shop_main",
         [](std::function<void()> closed) -> engine::RefPtr<engine::Node> {
             // The purchase callback does nothing, as this test buys nothing and counts closings
             // only.
             auto shop = PurchaseShopUI::create(
                 catalogue(), [](const ShopItemModel&) {}, closed);
             if (shop) {
                 shop->hideFreeCoinsButton();  // as the shop's handler does: it has no use
             }
             return shop;
         }},
        {"shop_mini",
         [](std::function<void()> closed) -> engine::RefPtr<engine::Node> {
             return MiniShopUI::create(
                 catalogue(), [](const ShopItemModel&) {}, closed);
         }},
    };
    for (const Case& c : cases) {
        for (const bool byBackKey : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byBackKey ? " back key" : " close button"));
            int closes = 0;
            engine::Node* shop = add(c.open([&] { ++closes; }));
            ASSERT_TRUE(shop);
            screen->frames(2);
            engine::Node* cells = shop->getDescendantByName("cells_layout");
            ASSERT_TRUE(cells);
            // Has to come before front() below, which is undefined on an empty container.
            ASSERT_FALSE(cells->getChildren().empty());
            if (!byBackKey) {
                // One bundle's cell missing must show.
                expectReferenceWithElement(*screen, c.name, TOLERANCE,
                                           cells->getChildren().front().get());
                screen->tapNode(shop->getDescendantByName("close_btn"));
            } else {
                screen->backKey();
            }
            screen->frames(1);
            // Exactly one call per round: a shop that reported its closing twice would fail here
            // as much as one that stayed silent.
            EXPECT_EQ(closes, 1);
            expectNothingLeft();
        }
    }
}

TEST_F(ModuleScreenReferencesTest, ThePurchaseSuccessMatchesItsReferenceAndCollectsOnce) {
    for (const bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "collect button");
        std::vector<int> collected;
        auto success = PurchaseSuccessUI::create(bundle(150000, "$8.99", 40, false),
                                                 [&](int coins) { collected.push_back(coins); });
        ASSERT_TRUE(success);
        add(success);
        screen->frames(2);
        if (!byBackKey) {
            expectReferenceWithElement(*screen, "shop_success", TOLERANCE,
                                       success->getCollectButton());
            screen->tapNode(success->getCollectButton());
            // The second tap comes before any frame is played, so the button has to refuse it by
            // itself. The back key branch does the same with two key presses.
            screen->tapNode(success->getCollectButton());
        } else {
            screen->backKey();
            screen->backKey();
        }
        screen->seconds(1.2f);
        // The braces make a vector holding the one value 150000, not 150000 zeros. A second
        // payment would make the vector two long and fail the comparison.
        EXPECT_EQ(collected, std::vector<int>{150000});
        expectNothingLeft();
    }
}

TEST_F(ModuleScreenReferencesTest, TheDailyBonusDialogAndItsMultiplierMatchTheirReferences) {
    InstalledGamesQuery installed;
    // Answers at once with 2 installed games out of 3 known, so the dialog does not depend on the
    // machine running the test.
    installed.countInstalled = [](std::function<void(int)> answer) { answer(2); };
    installed.knownGames = [] { return 3; };
    for (const bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "collect button");
        std::vector<int> collected;
        // The 2 counts from zero: its picture is the one for day 3.
        auto dialog = ConsecutiveDayBonusDialog::create(
            modules::defaultConsecutiveDays(), 2,
            [&](int amount, ConsecutiveDayReward, bool) { collected.push_back(amount); },
            installed);
        ASSERT_TRUE(dialog);
        add(dialog);
        screen->seconds(1.0f);
        if (!byBackKey) {
            expectReferenceWithElement(*screen, "daily_bonus_day3", TOLERANCE,
                                       dialog->getCollectButton());
            screen->tapNode(dialog->getCollectButton());
        } else {
            screen->backKey();
        }
        // Pressed in both rounds after the dialog has already been told to collect, to show that a
        // late back key does not pay a second time.
        screen->backKey();
        screen->seconds(1.0f);
        // The expected amount comes from the dialog itself, so this checks that it pays once and
        // pays what it had pending, not what the day is worth. The dialog can still be asked
        // because the test holds it after it has left the layer.
        EXPECT_EQ(collected, std::vector<int>{static_cast<int>(dialog->getPendingAmount())});
        expectNothingLeft();
    }

    std::vector<int> collected;
    // Starts from 100000 with a multiplier of 2, so the payment after the multiplier button is
    // 200000.
    auto layer = TovaluneMultiplierLayer::create(
        100000, 2, false, 3,
        [&](int amount, ConsecutiveDayReward, bool) { collected.push_back(amount); });
    ASSERT_TRUE(layer);
    layer->setBonusDay(7);
    add(layer);
    layer->show();
    // Waits out the delay before the buttons plus half a second, so they are there for the picture
    // and the taps.
    screen->seconds(TovaluneMultiplierLayer::BUTTONS_DELAY + 0.5f);
    expectReferenceWithElement(*screen, "daily_bonus_multiplier", TOLERANCE,
                               layer->getCollectButton());
    screen->tapNode(layer->getMultiplierButton());
    // Collecting right after multiplying must give one payment of the multiplied amount, not
    // 100000 and 200000 one after the other.
    screen->tapNode(layer->getCollectButton());
    screen->seconds(1.0f);
    EXPECT_EQ(collected, std::vector<int>{200000});
    expectNothingLeft();
}

// The payments are kept in the fixture and not in a test's local, because a stopped wheel still on
// the layer pays when TearDown removes it, after the test body has ended.
class WheelReferencesTest : public ModuleScreenReferencesTest {
protected:
    // The same seed gives the same generator and so the same plan, which lets the stopped wheel be
    // compared with a picture. The returned pointer is good while the popup layer holds the wheel.
    WheelSpinLayer* open(std::uint32_t seed) {
        std::mt19937 random(seed);
        const modules::WheelSpinPlan plan = modules::planWheelSpin(random);
        auto layer = WheelSpinLayer::create(1, nullptr, plan,
                                            [this](int coins) { collected.push_back(coins); });
        EXPECT_TRUE(layer);
        add(layer);
        return layer.get();
    }
    void untilStopped(WheelSpinLayer& layer) {
        // Gives up after 1200 frames, twenty seconds at sixty frames a second, so a wheel that
        // never stops fails the test instead of hanging it.
        for (int i = 0; i < 20 * 60 && !layer.isStopped(); ++i) {
            screen->frames(1);
        }
        // An ASSERT in a helper leaves the helper alone; the calling test goes on after recording
        // the failure.
        ASSERT_TRUE(layer.isStopped());
    }
    // What the wheel paid (a layer taken away after its stop pays too).
    std::vector<int> collected;
    // The colour of the wheel's face just under the pointer.
    std::array<int, 3> colourUnderPointer(WheelSpinLayer& layer) {
        engine::Node* wheel = layer.getWheel();
        const engine::Size size = wheel->getContentSize();
        // The wheel's position is given in its parent's coordinates, so the parent does the
        // conversion to world space.
        const engine::Vec2 hub = wheel->getParent()->convertToWorldSpace(wheel->getPosition());
        // The face (0.88 of the picture's half size) under the pointer, off its lettering.
        const engine::Vec2 at(hub.x, hub.y + size.height / 2 * 0.8f);
        const engine::Image image = screen->draw();
        // The drawn image is half the size of the visible area and its rows run downwards, while
        // world y runs upwards. With a visible height of 640 the world point (400, 500) becomes
        // pixel (200, 70).
        const int x = static_cast<int>(at.x / 2);
        const int y = static_cast<int>((screen->director.getVisibleSize().height - at.y) / 2);
        // Points into the image, which ends with this function, so the three channels are copied
        // into the result.
        const std::uint8_t* p = image.pixel(x, y);
        return {p[0], p[1], p[2]};
    }
};

// Sum of the differences of the three channels, from 0 for equal colours to 765 for black against
// white. For example (10, 20, 30) and (13, 18, 30) are 5 apart.
int distance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST_F(WheelReferencesTest, EverySegmentUnderThePointerIsThePrizeTheWheelPays) {
    WheelSpinLayer* layer = open(4);
    ASSERT_TRUE(layer);
    untilStopped(*layer);
    // Before the amounts come up: the wheel at rest, the pointer on the segment it pays.
    const int rest = static_cast<int>(layer->getWheel()->getRotation()) % 360;
    const int paid = modules::wheelPrizeIndexAt(rest);
    // Guards the lookup in the prize table on the next line against a negative index.
    ASSERT_GE(paid, 0);
    EXPECT_EQ(layer->getPrize(), WheelSpinLayer::HOURLY_BONUS[paid]);
    // The pointer is small: this screen is held to a tighter match.
    expectReferenceWithElement(*screen, "wheel_stopped", 0.002,
                               layer->getDescendantByName("WheelPointer"));

    // Segments that pay the same show the same colour under the pointer, others another:
    // the face is lined up with the stops, not one segment off.
    std::vector<std::array<int, 3>> seen;
    for (int index = 0; index < modules::WHEEL_SEGMENTS; ++index) {
        // Turns the wheel by hand to the stop of each segment. The colours are stored in segment
        // order, so seen[i] belongs to HOURLY_BONUS[i].
        layer->getWheel()->setRotation(static_cast<float>(modules::wheelStopPositionOf(index)));
        seen.push_back(colourUnderPointer(*layer));
    }
    for (int a = 0; a < modules::WHEEL_SEGMENTS; ++a) {
        // Starting at a + 1 compares each pair once and no segment with itself.
        for (int b = a + 1; b < modules::WHEEL_SEGMENTS; ++b) {
            const bool samePrize =
                WheelSpinLayer::HOURLY_BONUS[a] == WheelSpinLayer::HOURLY_BONUS[b];
            if (samePrize) {
                // The two limits leave a gap between them. Colours (200, 40, 40) and (205, 50, 45)
                // are 20 apart and pass as the same; (200, 40, 40) and (40, 60, 200) are 340 apart
                // and pass as different.
                EXPECT_LT(distance(seen[a], seen[b]), 40) << a << " and " << b;
            } else {
                EXPECT_GT(distance(seen[a], seen[b]), 120) << a << " and " << b;
            }
        }
    }
    // Puts the wheel back on the segment it stopped at before TearDown takes the layer away.
    layer->getWheel()->setRotation(static_cast<float>(rest));
}

TEST_F(WheelReferencesTest, TheCollectPopupMatchesItsReferenceAndCollectsOnce) {
    for (const bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "collect button");
        // The vector belongs to the fixture, so the first round's payment has to be dropped before
        // the second round.
        collected.clear();
        WheelSpinLayer* layer = open(4);
        ASSERT_TRUE(layer);
        // Keeps the layer alive past its closing, as its grand total is read after the popup has
        // collected.
        engine::RefPtr<WheelSpinLayer> held(layer);
        screen->backKey();  // turning: ignored
        untilStopped(*layer);
        // Leaves time for the amounts to count up: 45 ticks of the counter and 0.6 seconds
        // besides. The assert below makes sure that the collect button is ready by then.
        screen->seconds(0.6f + 45 * WheelScoreCounter::TICK_SECONDS);
        ASSERT_TRUE(layer->isCollectReady());
        if (!byBackKey) {
            expectReferenceWithElement(*screen, "wheel_collect", TOLERANCE,
                                       layer->getCollectButton());
            screen->tapNode(layer->getCollectButton());
        } else {
            screen->backKey();
        }
        // Follows the tap or the first back key with no frame in between and must not pay again.
        screen->backKey();
        // Checked before another frame is played, so the payment has to be made at the moment of
        // collecting; the layer gets one more frame to disappear.
        EXPECT_EQ(collected, std::vector<int>{layer->getGrandTotal()});
        screen->frames(1);
        expectNothingLeft();
    }
}

}  // namespace
