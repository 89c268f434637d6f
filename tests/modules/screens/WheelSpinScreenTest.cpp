/*
 * Opens the bonus wheel through its handler on a simulated screen, plays it frame by frame and
 * checks what it pays and when. The fixture's open() seeds the handler's random numbers, shows the
 * layer and appends the answers to one list, so a missing or doubled payment shows up as a wrong
 * list. Tests then advance time, tap or press the back key, and compare the layer's own totals
 * with that list. A layer that pays also leaves its parent, so tests that read it afterwards hold
 * a reference. The last test measures node boxes in screen coordinates on two screen shapes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "../ModuleTestFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/CoinAnimationRequest.h"
#include "game/app/TextUtils.h"
#include "game/events/CustomEvents.h"
#include "game/modules/BonusGameWheelSpinHandler.h"
#include "game/modules/screens/WheelSpinLayer.h"
#include "game/modules/screens/WheelSpinScreens.h"
#include "tests/hud/ScreenTestSupport.h"

namespace {

// The bonus wheel on a phone-sized screen, opened through its handler as the main menu does.
class WheelSpinScreenTest : public ModuleTest {
protected:
    // The screen is built after the base set-up and before anything that uses its dispatcher or
    // scene. TearDown takes things apart in roughly the opposite order.
    void SetUp() override {
        ModuleTest::SetUp();
        screen.emplace();
        engine::FileUtils::getInstance().addSearchPath(gfx(), false);
        WheelSpinScreens::installLayerPresenter();
        BonusGameWheelSpinHandler::initializeBonusGame();
        // The count is reached through a pointer, so a test that plays several rounds can set it
        // back to zero between them.
        coinFlights = screen->countEvent(events::ANIMATION_CONTAINER_COINS_ANIMATION_EVENT);
        screen->director.getEventDispatcher().addCustomEventListener(
            events::ANIMATION_CONTAINER_COINS_ANIMATION_EVENT,
            [this](engine::EventCustom& event) {
                // The event carries an untyped pointer to the request. The request is copied here
                // so that its fields can be checked after the dispatch is over.
                lastFlight = *static_cast<CoinAnimationRequest*>(event.getUserData());
            },
            6);
        origin = engine::Node::create();
        origin->setContentSize(engine::Size(100, 100));
        origin->setPosition(300, 900);
        screen->scene->addChild(origin);
    }

    // Clearing the popup layer comes first because a wheel taken away still answers its callback,
    // which writes into this fixture. The handler, the list and the screen must all exist at that
    // moment.
    void TearDown() override {
        screen->popupLayer->removeAllChildren();
        engine::FileUtils::getInstance().removeSearchPath(gfx());
        BonusGameWheelSpinHandler::setLayerPresenter(nullptr);
        BonusGameWheelSpinHandler::destroyInstance();
        origin = nullptr;
        screen.reset();
        ModuleTest::TearDown();
    }

    static std::string gfx() { return std::string(SLOTS_CONTENT_DIR) + "/gfx/HDR/ui"; }

    // Seeding before the layer is shown makes the winning segment repeatable. The result is the
    // last wheel layer among the popup's children, or null if there is none. It is a plain pointer
    // that does not keep the layer alive.
    WheelSpinLayer* open(std::uint32_t seed, int stars = 1) {
        BonusGameWheelSpinHandler::seedRandom(seed);
        BonusGameWheelSpinHandler::showBonusGameWheelSpinLayer(
            screen->popupLayer, origin.get(), stars,
            [this](int coins) { collected.push_back(coins); });
        screen->frames(1);
        WheelSpinLayer* found = nullptr;
        for (const auto& child : screen->popupLayer->getChildren()) {
            if (auto* layer = dynamic_cast<WheelSpinLayer*>(child.get())) {
                found = layer;
            }
        }
        return found;
    }

    // Plays the screen until the wheel rests (at most 20 s).
    void untilStopped(WheelSpinLayer& layer) {
        // 20 * 60 = 1200 frames, which is 20 s at 60 frames a second. A failed assertion below
        // leaves this helper but not the test that called it.
        for (int i = 0; i < 20 * 60 && !layer.isStopped(); ++i) {
            screen->frames(1);
        }
        ASSERT_TRUE(layer.isStopped());
    }

    // Several panels have a label named WinAmount, so the panel is found first and then its direct
    // child. A missing panel or label gives "?", which no expected amount matches.
    static std::string amountOf(WheelSpinLayer& layer, const char* panel) {
        auto* box = layer.getDescendantByName(panel);
        auto* label = box ? box->getChildByName<engine::Text>("WinAmount") : nullptr;
        return label ? label->getString() : "?";
    }

    // A picture is drawn and saved only when the environment variable names a folder, so an
    // ordinary run writes nothing.
    void look(const std::string& name) {
        if (const char* dir = std::getenv("SLOTS_SCREENSHOT_DIR")) {
            engine::saveImagePng(screen->draw(), std::string(dir) + "/" + name + ".png");
        }
    }

    std::optional<GameScreen> screen;
    engine::RefPtr<engine::Node> origin;
    std::vector<int> collected;
    int* coinFlights = nullptr;
    CoinAnimationRequest lastFlight;
};

TEST_F(WheelSpinScreenTest, TheWheelStopsOnItsSegmentCountsUpAndIsCollectedOnce) {
    // Both ways of collecting run on the same handler, so the second round also shows that a new
    // wheel can open after the first one was collected.
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "collect button");
        collected.clear();
        *coinFlights = 0;
        WheelSpinLayer* layer = open(byBackKey ? 11 : 7, 3);
        ASSERT_TRUE(layer);
        // Collecting detaches the layer from the popup. Without this reference the second tap and
        // the checks after it would read a destroyed object.
        engine::RefPtr<WheelSpinLayer> held(layer);
        screen->seconds(3.0f);
        look("wheel_spinning");
        // Spinning: the back key and taps on the hidden button do nothing.
        screen->backKey();
        screen->tapNode(layer->getCollectButton());
        EXPECT_FALSE(layer->isCollectReady());
        untilStopped(*layer);
        // Rests exactly on a peg of the segment that pays the prize.
        const int rest = static_cast<int>(layer->getWheel()->getRotation()) % 360;
        const int index = modules::wheelPrizeIndexAt(rest);
        ASSERT_GE(index, 0) << rest;
        EXPECT_EQ(layer->getPrize(), WheelSpinLayer::HOURLY_BONUS[index]);
        // The wheel was opened with 3 stars, and the bonus is 30000, so each star adds 10000 to
        // the prize.
        EXPECT_EQ(layer->getGrandTotal(), layer->getPrize() + 30000);
        screen->seconds(0.6f);
        ASSERT_TRUE(layer->isCollectReady());
        // Counting: the grand amount reaches the total and stays there.
        screen->seconds(40 * WheelScoreCounter::TICK_SECONDS + 0.2f);
        EXPECT_EQ(amountOf(*layer, "GrandBg"),
                  TextUtils::formatWithCommas(layer->getGrandTotal(), -1));
        EXPECT_EQ(amountOf(*layer, "StarsBonusBg"), "30,000");
        if (!byBackKey) {
            look("wheel_collect");
            // The second tap must change nothing: the list below has to hold exactly one payment.
            screen->tapNode(layer->getCollectButton());
            screen->tapNode(layer->getCollectButton());
        } else {
            screen->backKey();
            screen->backKey();
        }
        EXPECT_EQ(collected, std::vector<int>{layer->getGrandTotal()});
        EXPECT_EQ(*coinFlights, 1);
        EXPECT_EQ(lastFlight.coinCount, 20);
        EXPECT_TRUE(lastFlight.isWide);
        EXPECT_EQ(lastFlight.coinImageName, "consecutiveDay_coin.png");
        EXPECT_FALSE(layer->getParent());
        EXPECT_FALSE(BonusGameWheelSpinHandler::getInstance()->isLayerShown());
    }
}

TEST_F(WheelSpinScreenTest, ASecondOpeningWhileTurningAnswersZeroOnItsOwn) {
    WheelSpinLayer* layer = open(3);
    ASSERT_TRUE(layer);
    std::vector<int> second;
    // The second request gets its zero before any further frame is played, through its own
    // callback. The first wheel's callback stays silent because that wheel is still turning.
    BonusGameWheelSpinHandler::showBonusGameWheelSpinLayer(
        screen->popupLayer, origin.get(), 1, [&](int coins) { second.push_back(coins); });
    EXPECT_EQ(second, std::vector<int>{0});
    EXPECT_TRUE(collected.empty());
}

TEST_F(WheelSpinScreenTest, AWheelTakenAwayPaysWhatItWonOrNothingIfStillTurning) {
    WheelSpinLayer* layer = open(5);
    ASSERT_TRUE(layer);
    // Two seconds leave the wheel in motion, so no prize is settled yet when the layer is removed.
    screen->seconds(2.0f);
    screen->popupLayer->removeAllChildren();
    EXPECT_EQ(collected, std::vector<int>{0});
    EXPECT_FALSE(BonusGameWheelSpinHandler::getInstance()->isLayerShown());

    // The same seed is used again, but this time the wheel comes to rest before it is removed. The
    // prize is then paid although nobody collected it.
    collected.clear();
    layer = open(5);
    ASSERT_TRUE(layer);
    engine::RefPtr<WheelSpinLayer> held(layer);
    untilStopped(*layer);
    screen->popupLayer->removeAllChildren();
    EXPECT_EQ(collected, std::vector<int>{layer->getGrandTotal()});
    // One star alone is worth 10000, so a larger total proves that the wheel's prize is part of
    // it.
    EXPECT_GT(layer->getGrandTotal(), 10000);
}

// The node's own box in screen coordinates (for nodes that are not turned).
engine::Rect worldBox(const engine::Node& node) {
    // Two opposite corners are converted and then sorted, so a mirrored node also gets a positive
    // size. Corners at (500, 300) and (200, 100) give the origin (200, 100) and the size 300 by
    // 200.
    const engine::Size size = node.getContentSize();
    const engine::Vec2 a = node.convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Vec2 b = node.convertToWorldSpace(engine::Vec2(size.width, size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                        std::abs(b.y - a.y));
}

// Half a unit of slack on each side absorbs rounding: an edge 0.4 outside still counts as inside,
// one 0.6 outside does not.
bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.origin.x >= outer.origin.x - 0.5f && inner.origin.y >= outer.origin.y - 0.5f &&
           inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width + 0.5f &&
           inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height + 0.5f;
}

// While the prize is counted and collected the player still sees the wheel, its lights and the
// pointer over the winning segment: the box stands beside them on a wide and a squarer phone.
TEST_F(WheelSpinScreenTest, TheCollectBoxLeavesTheStoppedWheelAndItsPointerInSight) {
    for (const engine::Size frame : {engine::Size(1280, 720), engine::Size(1024, 768)}) {
        SCOPED_TRACE(std::to_string(int(frame.width)) + "x" + std::to_string(int(frame.height)));
        screen->director.setFrameSize(frame);
        // The height stays 1152 and the width follows the frame: 1280x720 gives 2048 units,
        // 1024x768 gives 1536. The second round is therefore the tighter one for placing the box
        // beside the wheel.
        screen->director.setDesignResolutionSize(2048, 1152, engine::ResolutionPolicy::FixedHeight);
        collected.clear();
        WheelSpinLayer* layer = open(5);
        ASSERT_TRUE(layer);
        engine::RefPtr<WheelSpinLayer> held(layer);
        untilStopped(*layer);
        screen->seconds(0.6f + 45 * WheelScoreCounter::TICK_SECONDS);
        ASSERT_TRUE(layer->isCollectReady());
        engine::Node* wheelWithLights = layer->getDescendantByName("SpinNode");
        engine::Node* pointer = layer->getDescendantByName("WheelPointer");
        engine::Node* box = layer->getDescendantByName("popBg");
        // The boxes below dereference all three nodes, so a renamed or missing node has to stop
        // the test here.
        ASSERT_TRUE(wheelWithLights && pointer && box);
        const engine::Size visible = screen->director.getVisibleSize();
        const engine::Rect screenBox(screen->director.getVisibleOrigin(), visible);
        const engine::Rect boxRect = worldBox(*box);
        EXPECT_FALSE(boxRect.intersectsRect(worldBox(*wheelWithLights)));
        EXPECT_FALSE(boxRect.intersectsRect(worldBox(*pointer)));
        EXPECT_TRUE(inside(boxRect, screenBox));
        EXPECT_TRUE(inside(worldBox(*pointer), screenBox));
        look("wheel_collect_" + std::to_string(int(frame.width)));
        screen->backKey();  // collects, like the button
        EXPECT_EQ(collected, std::vector<int>{layer->getGrandTotal()});
        screen->frames(1);
        // The next round starts with an empty popup layer, so open() cannot find a layer left from
        // this one.
        screen->popupLayer->removeAllChildren();
    }
}

}  // namespace
