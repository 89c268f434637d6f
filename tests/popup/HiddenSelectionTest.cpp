/*
 * Drives the five-chest selection screen through simulated touches and time. A test shows the
 * popup on the screen's popup layer, taps a chest and lets the opening play; the chosen number
 * then arrives through a callback into the fixture's results. Since the numbers are shuffled over
 * the chests, tests look up where a value landed before tapping. Other cases cover the shuffle
 * itself, touches beside the chests and a screen that fails to build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/popup/HiddenSelection.h"
#include "tests/hud/ScreenTestSupport.h"

namespace {

class HiddenSelectionTest : public ::testing::Test {
protected:
    // Needs at least five values, because they are indexed without a check. The callback writes to
    // this fixture, so results holds every number passed during the test, in order.
    HiddenSelection* show(std::vector<int> values) {
        return HiddenSelection::displayHiddenSelection(
            screen.popupLayer, values[0], values[1], values[2], values[3], values[4],
            [this](int chosen) { results.push_back(chosen); });
    }
    // The label is reached from the button's parent node, through its child "disabled". A missing
    // node on the way would be dereferenced as null.
    static std::string shownIn(HiddenSelection& screen, int chest) {
        engine::Node* node = screen.getChestButton(chest)->getParent();
        return node->getChildByName("disabled")
            ->getChildByName<engine::Text>("txtNumFreeSpins")
            ->getString();
    }

    GameScreen screen;
    std::vector<int> results;
};

TEST_F(HiddenSelectionTest, OpeningAChestPassesItsNumberOnceAndTheScreenGoes) {
    HiddenSelection* selection = show({5, 10, 1000, 20, 15});
    ASSERT_NE(selection, nullptr);
    // This reference keeps the popup alive after it leaves the layer, so its parent can still be
    // read at the end.
    engine::RefPtr<HiddenSelection> keep(selection);
    screen.seconds(1.0f);  // appeared, now looping
    std::string error;
    EXPECT_TRUE(engine::saveImagePng(screen.draw(), "hidden_selection.png", &error)) << error;

    // A multiset compares the numbers without regard to the chest each one landed in.
    std::multiset<int> offered(selection->getValues().begin(), selection->getValues().end());
    EXPECT_EQ(offered, (std::multiset<int>{5, 10, 15, 20, 1000}));
    const auto& values = selection->getValues();
    // The position in getValues() is also the chest's index. The value 1000 is the one whose label
    // needs a comma.
    const int chest =
        static_cast<int>(std::find(values.begin(), values.end(), 1000) - values.begin());
    EXPECT_EQ(shownIn(*selection, chest), "1,000");

    screen.tapNode(selection->getChestButton(chest));
    EXPECT_TRUE(selection->isChosen());
    EXPECT_FALSE(selection->getChestButton(chest)->getParent()->isVisible());
    auto* opening = selection->getDescendantByName("chestOpenAnimation");
    ASSERT_NE(opening, nullptr);
    EXPECT_TRUE(opening->isVisible());
    EXPECT_EQ(opening->getChildByName<engine::Text>("txtNumFreeSpins")->getString(), "1,000");
    EXPECT_EQ(opening->getChildByName<engine::Text>("txtNumFreeSpinsStroke")->getString(), "1,000");

    screen.seconds(0.4f);
    EXPECT_TRUE(engine::saveImagePng(screen.draw(), "hidden_selection_open.png", &error)) << error;

    // Another chest during the opening changes nothing.
    screen.tapNode(selection->getChestButton((chest + 1) % 5));
    // The neighbour's index wraps from 4 to 0. Its node stays visible, whereas the tapped chest's
    // node was hidden when the opening began.
    EXPECT_TRUE(selection->getChestButton((chest + 1) % 5)->getParent()->isVisible());
    EXPECT_TRUE(results.empty()) << "the number is passed when the opening has played";

    screen.seconds(3.0f);
    EXPECT_EQ(results, std::vector<int>{1000});
    EXPECT_EQ(selection->getParent(), nullptr);
    EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
}

TEST_F(HiddenSelectionTest, TheChestsHideTheNumbersInAShuffledOrder) {
    std::mt19937 generator(7);
    std::set<std::vector<int>> orders;
    std::vector<int> firstPlace(5, 0);
    for (int run = 0; run < 2000; ++run) {
        std::vector<int> values = {1, 2, 3, 4, 5};
        HiddenSelection::shuffleValues(values, generator);
        orders.insert(values);
        // Values 1 to 5 map to slots 0 to 4, counting how often each number comes first.
        ++firstPlace[values[0] - 1];
    }
    // Five different numbers have 5! = 120 orders, so 2000 runs give each about 17 chances to
    // appear.
    EXPECT_EQ(orders.size(), 120u) << "every order comes up";
    for (int count : firstPlace) {
        // 2000 / 5 = 400 is the even share. The standard deviation is about 18, so a margin of 80
        // exceeds four of them.
        EXPECT_NEAR(count, 400, 80) << "each number leads about as often";
    }
    // On screen too: a few screens do not all show the same order.
    std::set<std::vector<int>> shown;
    for (int i = 0; i < 6; ++i) {
        HiddenSelection* selection = show({1, 2, 3, 4, 5});
        ASSERT_NE(selection, nullptr);
        shown.insert(selection->getValues());
        // Takes the popup off the layer before the next one is shown; its order has already been
        // copied into the set.
        selection->removeFromParent();
    }
    EXPECT_GT(shown.size(), 1u);
}

TEST_F(HiddenSelectionTest, IdenticalValuesGiveThatValueWhicheverChest) {
    for (int chest = 0; chest < 5; ++chest) {
        // The fixture's results outlive each pass, so they are emptied before the next chest.
        results.clear();
        HiddenSelection* selection = show({8, 8, 8, 8, 8});
        ASSERT_NE(selection, nullptr);
        screen.seconds(0.6f);
        screen.tapNode(selection->getChestButton(chest));
        screen.seconds(3.0f);
        EXPECT_EQ(results, std::vector<int>{8}) << chest;
    }
}

TEST_F(HiddenSelectionTest, TouchesElsewhereDoNotReachTheGameBelow) {
    int touchesBelow = 0;
    engine::TouchListener below;
    // Counts the touches that get past the popup; it must stay at zero.
    below.onTouchBegan = [&](engine::Touch&, engine::EventTouch&) {
        ++touchesBelow;
        return true;
    };
    screen.director.getEventDispatcher().addTouchListener(below, 0);
    HiddenSelection* selection = show({1, 2, 3, 4, 5});
    ASSERT_NE(selection, nullptr);
    screen.seconds(0.6f);
    screen.tap(engine::Vec2(30, 30));
    screen.tap(engine::Vec2(1024, 1100));
    EXPECT_EQ(touchesBelow, 0);
    EXPECT_FALSE(selection->isChosen());
}

TEST_F(HiddenSelectionTest, AScreenThatCannotBeBuiltAddsNothing) {
    // Without this search path the popup's content cannot be found, which makes the creation fail.
    engine::FileUtils::getInstance().removeSearchPath(std::string(SLOTS_SOURCE_DIR) + "/content");
    ::testing::internal::CaptureStderr();
    HiddenSelection* selection = show({1, 2, 3, 4, 5});
    // Ends the capture before the expectations run and keeps the text for the failure message.
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(selection, nullptr);
    EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
    EXPECT_NE(log.find("HiddenSelection"), std::string::npos) << log;
}

}  // namespace
