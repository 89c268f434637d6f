/*
 * Plays coin flights and fountains on a test screen whose time is moved on by hand, and checks
 * that they clean up after themselves. In each test a static play function adds a container and
 * its coins to a parent node, screen.seconds() lets the actions run, and the parent's child count
 * tells what is still there. The container counts as a child too, so 20 coins make 21 children,
 * and a count of 0 means that the effect has taken itself away. The waiting times are worked out
 * from the flight time and the delay between coins, so a change to either moves the checks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/particles/ParticleSystem.h"
#include "game/hud/AnimationsContainer.h"
#include "game/hud/IAnimationCallBack.h"
#include "tests/hud/ScreenTestSupport.h"

namespace {

// Keeps the pointers for counting and comparing. They are not followed, as a container may be gone
// once its effect has finished.
struct RecordingCallback : IAnimationCallBack {
    void onAnimationFinished(AnimationsContainer* container) override {
        finished.push_back(container);
    }
    std::vector<AnimationsContainer*> finished;
};

class CoinEffectsTest : public ::testing::Test {
protected:
    CoinEffectsTest() {
        // A fixed seed makes whatever is drawn from the drand48 family the same in every run.
        srand48(11);
        parent = engine::Node::create();
        parent->setContentSize(engine::Size(2048, 1152));
        screen.scene->addChild(parent);
    }
    GameScreen screen;
    engine::RefPtr<engine::Node> parent;
};

TEST_F(CoinEffectsTest, ACollectFlightGlowsAtTheFirstLandingAndLeavesNothingBehind) {
    for (bool wide : {false, true}) {
        // The RefPtr keeps the container alive after it leaves its parent, so its landed coins and
        // its missing parent can still be read at the end.
        engine::RefPtr<AnimationsContainer> container(AnimationsContainer::playCollectAnimation(
            parent.get(), engine::Vec2(1000, 700), engine::Vec2(300, 100), "icon_home_coin.png",
            wide, 0.6f, 20, true));
        ASSERT_TRUE(container);
        EXPECT_EQ(parent->getChildrenCount(), 21u) << "the container and its 20 coins";
        ASSERT_NE(container->getGlow(), nullptr);
        EXPECT_FALSE(container->getGlow()->isVisible());
        // The flight takes 0.6 s, so the first coin is down at 0.62 s. The second follows 0.05 s
        // or 0.1 s after the first, which leaves the count at exactly one.
        screen.seconds(0.62f);
        EXPECT_EQ(container->getLandedCoins(), 1);
        EXPECT_TRUE(container->getGlow()->isVisible());
        EXPECT_EQ(container->getParent(), parent.get());
        const float step = wide ? 0.1f : 0.05f;
        // The other 19 coins land one step apart. For the narrow flight the last is due at 0.6 +
        // 19 * 0.05 = 1.55 s, and this wait ends at 1.67 s; for the wide one the times are 2.5 s
        // and 2.62 s.
        screen.seconds(19 * step + 0.1f);
        EXPECT_EQ(container->getLandedCoins(), 20);
        EXPECT_EQ(container->getParent(), nullptr);
        EXPECT_EQ(parent->getChildrenCount(), 0u) << wide;
    }
}

TEST_F(CoinEffectsTest, ALoneCoinStillTakesItsContainerAway) {
    AnimationsContainer* container = AnimationsContainer::playCollectAnimation(
        parent.get(), engine::Vec2(1000, 700), engine::Vec2(300, 100), "icon_home_coin.png", false,
        0.5f, 1, false);
    ASSERT_NE(container, nullptr);
    // The coin lands at 0.5 s and is gone, so the one child left is the container holding the
    // glow.
    screen.seconds(0.55f);
    EXPECT_EQ(parent->getChildrenCount(), 1u) << "the glow shows a moment";
    screen.seconds(1.1f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(CoinEffectsTest, AWideFlightOnANodeWithoutHeightUsesTheScreen) {
    // The node is given no content size, so its height is zero and cannot serve as a measure for
    // the wide flight.
    engine::RefPtr<engine::Node> flat = engine::Node::create();  // like the popup layer
    screen.scene->addChild(flat);
    AnimationsContainer* container = AnimationsContainer::playCollectAnimation(
        flat.get(), engine::Vec2(1000, 700), engine::Vec2(300, 100), "icon_home_coin.png", true,
        0.5f, 5, false);
    ASSERT_NE(container, nullptr);
    screen.seconds(2.0f);
    EXPECT_EQ(flat->getChildrenCount(), 0u);
}

TEST_F(CoinEffectsTest, AFountainSpraysFortyCoinsAndTellsItsCallbackOnce) {
    RecordingCallback callback;
    AnimationsContainer* container =
        AnimationsContainer::playFountainAnimation(parent.get(), &callback, "icon_home_coin.png",
                                                   engine::Vec2(200, 100), "0", std::nullopt, true);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getAnimationTag(), "0");
    EXPECT_EQ(parent->getChildrenCount(), 41u);
    // Coins start 0.04 s apart and live 1.3 s, so the last of the 40 ends at 1.3 + 39 * 0.04 =
    // 2.86 s. The callback must be silent at 2.76 s and have been called by 2.96 s.
    screen.seconds(1.3f + 39 * 0.04f - 0.1f);
    EXPECT_TRUE(callback.finished.empty());
    screen.seconds(0.2f);
    ASSERT_EQ(callback.finished.size(), 1u);
    EXPECT_EQ(callback.finished[0], container);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(CoinEffectsTest, AFountainWithoutCallbackLeavesNoEmptyContainer) {
    engine::ValueMap values;
    values["source"] = engine::Value("hud");
    AnimationsContainer* container = AnimationsContainer::playFountainAnimation(
        parent.get(), nullptr, "icon_home_coin.png", engine::Vec2(200, 100), "tag", values, false);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getCustomParams().size(), 1u);
    // Longer than the 2.86 s a fountain of 40 coins takes. With no callback to tell, the container
    // still has to go.
    screen.seconds(3.0f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(CoinEffectsTest, FountainCoinsFallOffTheBottom) {
    AnimationsContainer::playFountainAnimation(parent.get(), nullptr, "icon_home_coin.png",
                                               engine::Vec2(1000, 300), "", std::nullopt, false);
    // This is 1.86 s in: the last coin started 0.3 s ago, while the earliest ones have already
    // finished. The coins between them are spread over the whole path.
    screen.seconds(0.04f * 39 + 0.3f);
    float highest = 0.0f;
    for (const auto& child : parent->getChildren()) {
        // The container is a child of the same parent but no coin, and hidden children are not on
        // their way, so neither may set the highest point.
        if (child->isVisible() && dynamic_cast<AnimationsContainer*>(child.get()) == nullptr) {
            highest = std::max(highest, child->getPositionY());
        }
    }
    EXPECT_GT(highest, 300.0f) << "they rise first";
    screen.seconds(1.3f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

}  // namespace
