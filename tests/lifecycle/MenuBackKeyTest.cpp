/*
 * Starts the whole application without a window and steps its director by hand, a sixtieth of a
 * second at a time, feeding key presses straight into it. The first test clears the launch popups
 * from the main menu and then uses the back key to end the game. The second starts in a level,
 * opens the game menu and its pay table, and uses the same key to close them one after the other
 * while the level stays.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "engine/platform/PlatformView.h"
#include "engine/scene/Director.h"
#include "game/app/ContentLocator.h"
#include "game/app/GameLoop.h"
#include "game/app/SlotsApplication.h"
#include "game/app/ViewManager.h"
#include "game/popup/GameMenuPopup.h"
#include "game/popup/PayTable.h"
#include "game/popup/PopUpQue.h"
#include "tests/scene/TestGameStart.h"
#include "tests/support/NodeQueries.h"

namespace {

TEST(MenuBackKeyTest, TheBackKeyOnTheMainMenuEndsTheGameAfterTheExitPlacement) {
    SlotsOptions options;
    options.headless = true;
    const ContentRoots roots = testContentRoots();
    std::ostringstream out;
    // Both streams are declared before the application that is given them, so they outlive it.
    std::ostringstream err;
    auto app = std::make_unique<SlotsApplication>(options, roots, out, err);
    std::string error;
    ASSERT_TRUE(app->start(error)) << error << err.str();
    engine::Director& director = app->getDirector();
    for (int i = 0; i < 10; ++i) {
        director.step(1.0f / 60.0f);
    }
    ASSERT_NE(app->getMainMenu(), nullptr);
    // The popups of the launch first: the back key closes each of them, not the game.
    const auto popupShown = [&app] {
        const engine::Node* layer = ViewManager::getPopupLayer();
        return app->getPopUpQue()->isShowing() || (layer && !layer->getChildren().empty());
    };
    // Gives up after 1200 frames, which is 20 seconds of game time. The loop ends as soon as no
    // popup is left, because one more back key would go to the bare menu and end the game.
    for (int i = 0; i < 1200 && popupShown(); ++i) {
        // Presses the key on frames 29, 59, 89 and so on, which leaves each popup half a second to
        // close before the next press.
        if (i % 30 == 29) {
            director.handleKeyPressed(engine::KeyCode::Back);
            director.handleKeyReleased(engine::KeyCode::Back);
        }
        director.step(1.0f / 60.0f);
    }
    ASSERT_FALSE(popupShown());
    EXPECT_FALSE(director.isEndRequested());
    director.handleKeyPressed(engine::KeyCode::Back);
    director.handleKeyReleased(engine::KeyCode::Back);
    // The exit placement (an interstitial the desktop host plays and closes) comes first.
    for (int i = 0; i < 600 && !director.isEndRequested(); ++i) {
        director.step(1.0f / 60.0f);
    }
    EXPECT_TRUE(director.isEndRequested()) << err.str();
}

using node_queries::shownChild;

TEST(InLevelMenuTest, TheMenuButtonOpensTheGameMenuAndItsPayTable) {
    SlotsOptions options;
    options.headless = true;
    // Makes the launch go to a level, so this test has no main menu to pass through.
    options.levelGiven = true;
    const ContentRoots roots = testContentRoots();
    std::ostringstream out;
    std::ostringstream err;
    auto app = std::make_unique<SlotsApplication>(options, roots, out, err);
    std::string error;
    ASSERT_TRUE(app->start(error)) << error << err.str();
    engine::Director& director = app->getDirector();
    const auto frames = [&director](int count) {
        for (int i = 0; i < count; ++i) {
            director.step(1.0f / 60.0f);
        }
    };
    frames(10);
    // What the HUD's menu button posts.
    director.getEventDispatcher().dispatchCustomEvent("OPEN_GAME_MENU_POPUP");
    frames(30);
    engine::Node* layer = ViewManager::getPopupLayer();
    ASSERT_NE(layer, nullptr);
    GameMenuPopup* menu = shownChild<GameMenuPopup>(layer);
    ASSERT_NE(menu, nullptr) << err.str();
    engine::Node* payTableButton = menu->getDescendantByName("paytableButton");
    ASSERT_NE(payTableButton, nullptr);
    ASSERT_TRUE(tapNode(director, *payTableButton));
    frames(30);
    // The pay table is looked up inside the menu's own node tree, not as a second popup on the
    // layer.
    EXPECT_NE(menu->getDescendantByName("PayTableBasic"), nullptr)
        << "the pay table of the level opens over the menu";
    if (const char* dir = std::getenv("SLOTS_SCREENSHOT_DIR")) {
        app->getView().renderFrame(director);
        app->getView().saveScreenshot(std::string(dir) + "/in_level_pay_table.png");
    }
    director.handleKeyPressed(engine::KeyCode::Back);
    director.handleKeyReleased(engine::KeyCode::Back);
    // These frames let the pay table close before the second press, which is meant for the menu
    // beneath it.
    frames(30);
    director.handleKeyPressed(engine::KeyCode::Back);
    director.handleKeyReleased(engine::KeyCode::Back);
    frames(30);
    // The menu is searched for again, since the earlier pointer must not be used once the popup
    // has closed.
    EXPECT_EQ(shownChild<GameMenuPopup>(layer), nullptr)
        << "the back key closes the pay table, then the menu";
    EXPECT_NE(app->getGameScene(), nullptr) << "the level goes on";
}

}  // namespace
