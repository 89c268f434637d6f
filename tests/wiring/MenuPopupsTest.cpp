#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "game/app/MainMenuLayer.h"
#include "game/app/MainMenuScene.h"
#include "game/events/CustomEvents.h"
#include "game/levels/BundleManager.h"
#include "game/popup/NormalPopup.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/wiring/WiringHarness.h"

namespace {

::testing::Environment* const kWritable =
    ::testing::AddGlobalTestEnvironment(new WiringFolderEnvironment);

engine::Node* findNamed(engine::Node& root, const std::string& name) {
    if (root.getName() == name) {
        return &root;
    }
    for (const auto& child : root.getChildren()) {
        if (engine::Node* found = findNamed(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The game on its menu with the launch's popups (the daily bonus, ...) closed.
class MenuPopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.started);
        game.frames(10);
        ASSERT_TRUE(game.closeQueuedPopups()) << game.err.str();
        ASSERT_TRUE(game.menuShowing());
    }
    engine::Node* menuButton(const std::string& name) {
        MainMenuLayer* layer = game.app->getMainMenu()->getMainMenuLayer();
        return layer ? findNamed(*layer, name) : nullptr;
    }
    WiringGame game;
};

struct ButtonCase {
    const char* button;       // on the main menu
    const char* task;         // the queued popup it opens
    const char* closeButton;  // in that popup; empty: the back key closes it
};

// Every panel button of the menu opens its popup (the free coins button is hidden on this
// menu; its popup is asked for by event below) through the queue; the popup's own close
// button or the back key closes it, and the queue is empty again. Without a backend the
// leaderboard opens its failure box.
TEST_F(MenuPopupsTest, EachMenuButtonOpensItsPopupThroughTheQueueAndItsCloseEndsIt) {
    const std::vector<ButtonCase> cases = {
        {"settingsButton", "SettingsPopupLink", "closeButton"},
        {"settingsButton", "SettingsPopupLink", ""},
        {"buyCreditsButton", "MainShopPopupLink", ""},
        {"leaderboardButton", "LeaderboardLoadFailPopupLink", "Btn_Ok"},
        {"leaderboardButton", "LeaderboardLoadFailPopupLink", ""},
        {"spinNowButton", "WheelSpinPopupLink", ""},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " / " + (*c.closeButton ? c.closeButton : "back"));
        engine::Node* button = menuButton(c.button);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(tapNode(game.director(), *button));
        ASSERT_TRUE(game.runUntil([&] { return game.currentTask() == c.task; }))
            << "on screen: " << game.currentTask() << "\n"
            << game.err.str();
        game.frames(30);
        engine::Node* layer = game.popupLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_FALSE(layer->getChildren().empty()) << "the popup is on the popup layer";
        game.screenshot(std::string("menu_") + c.button + ".png");
        if (*c.closeButton) {
            engine::Node* close = findNamed(*layer, c.closeButton);
            ASSERT_NE(close, nullptr);
            ASSERT_TRUE(tapNode(game.director(), *close));
            EXPECT_TRUE(game.runUntil([&] { return !game.popupShown(); }, 10.0f))
                << "still on screen: " << game.currentTask();
        } else {
            // Pressed again while the popup is busy (the wheel turns before it can be
            // collected), as a player would.
            bool closed = false;
            for (int press = 0; press < 30 && !closed; ++press) {
                game.backKey();
                closed = game.runUntil([&] { return !game.popupShown(); }, 1.0f);
            }
            EXPECT_TRUE(closed) << "still on screen: " << game.currentTask();
        }
        EXPECT_FALSE(game.director().isEndRequested()) << "closing a popup does not end the game";
    }
}

// The leaderboard's failure box says why, and the loading layer that covered the menu while
// it was asked for is gone.
TEST_F(MenuPopupsTest, TheLeaderboardWithoutABackendEndsInItsFailureBoxWithoutTheLoadingLayer) {
    ASSERT_TRUE(tapNode(game.director(), *menuButton("leaderboardButton")));
    ASSERT_TRUE(
        game.runUntil([&] { return game.currentTask() == "LeaderboardLoadFailPopupLink"; }));
    engine::Node* layer = game.popupLayer();
    ASSERT_EQ(layer->getChildren().size(), 1u) << "only the failure box: no loading layer left";
    auto* box = dynamic_cast<NormalPopup*>(layer->getChildren().front().get());
    ASSERT_NE(box, nullptr);
    EXPECT_NE(findNamed(*box, "Btn_Ok"), nullptr);
}

// Popups asked for while one is open wait their turn, and open one after another.
TEST_F(MenuPopupsTest, PopupsAskedForTogetherOpenOneAfterAnother) {
    ASSERT_TRUE(tapNode(game.director(), *menuButton("settingsButton")));
    engine::EventDispatcher& events = game.director().getEventDispatcher();
    events.dispatchCustomEvent(events::OPEN_FREE_COINS_POPUP);
    events.dispatchCustomEvent(events::UNSUPPORTED_LEVEL_SELECTED);
    EXPECT_EQ(game.popups().getTaskCount(), 3u);
    std::vector<std::string> seen;
    ASSERT_TRUE(game.closeQueuedPopups(&seen));
    EXPECT_EQ(seen, (std::vector<std::string>{"SettingsPopupLink", "FreeCoinsPopupLink",
                                              "UnsupportedLevelPopupLink"}));
}

// A level scene switch empties the queue: what waited is never shown over the level.
TEST_F(MenuPopupsTest, OpeningALevelDropsThePopupsStillWaiting) {
    engine::EventDispatcher& events = game.director().getEventDispatcher();
    events.dispatchCustomEvent(events::OPEN_SETTINGS_POPUP);
    events.dispatchCustomEvent(events::OPEN_FREE_COINS_POPUP);
    ASSERT_EQ(game.popups().getTaskCount(), 2u);
    // The settings popup is on screen and swallows touches: the level is opened the way a
    // module would (the level button posts the same).
    game.app->getBundles().selectLevel(0);
    events.dispatchCustomEvent(events::OPEN_INGAME_SCENE);
    EXPECT_EQ(game.popups().getTaskCount(), 0u) << game.err.str();
    ASSERT_TRUE(game.runUntil([&] { return game.app->getGameScene() != nullptr; }));
    game.frames(30);
    engine::Node* layer = game.popupLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->getChildren().empty());

    // Over a level the queue works as well: short of coins, the level asks for the mini shop.
    events.dispatchCustomEvent(events::OPEN_PURCHASE_MINI_SHOP);
    ASSERT_TRUE(game.runUntil([&] { return game.currentTask() == "PurchasePopupLink"; }));
    game.frames(30);
    EXPECT_FALSE(game.popupLayer()->getChildren().empty());
    game.screenshot("level_mini_shop.png");
    bool closed = false;
    for (int press = 0; press < 10 && !closed; ++press) {
        game.backKey();
        closed = game.runUntil([&] { return !game.popupShown(); }, 1.0f);
    }
    EXPECT_TRUE(closed) << "still on screen: " << game.currentTask();
    EXPECT_NE(game.app->getGameScene(), nullptr) << "the level goes on";
}

// A backend that is configured but cannot be reached (nothing listens on its port): the game
// starts on its packaged configuration at once, and the leaderboard ends in its failure box
// instead of waiting.
TEST(UnreachableBackendTest, TheGameStartsAtOnceAndTheLeaderboardFailsInItsBox) {
    auto settings = WiringGame::quietSettings();
    settings["PARSE_SERVER_URL"] =
        "http://127.0.0.1:" + std::to_string(test_support::LoopbackHttpServer::unusedPort()) +
        "/1/";
    settings["PARSE_APP_ID_DEVELOP"] = "wiring-app";
    settings["PARSE_REST_API_KEY_DEVELOP"] = "wiring-rest-key";
    WiringGame game(settings);
    ASSERT_TRUE(game.started);
    ASSERT_TRUE(game.menuShowing());
    ASSERT_TRUE(game.closeQueuedPopups()) << game.currentTask();
    game.director().getEventDispatcher().dispatchCustomEvent(events::OPEN_LEADERBOARD_POPUP,
                                                             engine::payloadFromValue(100));
    EXPECT_TRUE(game.waitFor([&] { return game.currentTask() == "LeaderboardLoadFailPopupLink"; }))
        << game.err.str();
}

}  // namespace
