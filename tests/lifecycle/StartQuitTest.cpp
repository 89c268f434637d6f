#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "game/app/ContentLocator.h"
#include "game/app/GameLoop.h"
#include "game/app/MainMenuLayer.h"
#include "game/app/MainMenuScene.h"
#include "game/app/SlotsApplication.h"
#include "game/app/ViewManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/flow/GameScene.h"
#include "game/hud/HudLayer.h"
#include "game/levels/LevelButton.h"
#include "game/popup/PopUpQue.h"
#include "tests/scene/TestGameStart.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// What a launch queues on the menu (the daily bonus, a placement, ...) is closed with the back
// key first, as a player would, popup after popup, until none is left on screen. False when
// one stays.
bool closeQueuedPopups(SlotsApplication& app) {
    engine::Director& director = app.getDirector();
    const auto shown = [&app] {
        const engine::Node* layer = ViewManager::getPopupLayer();
        return app.getPopUpQue()->isShowing() || (layer && !layer->getChildren().empty());
    };
    for (int i = 0; i < 1200 && shown(); ++i) {
        if (i % 30 == 29) {
            director.handleKeyPressed(engine::KeyCode::Back);
            director.handleKeyReleased(engine::KeyCode::Back);
        }
        director.step(kFrame);
    }
    return !shown();
}

// A player's whole visit: the game starts on its menu, a level is opened and spun, the menu
// comes back, the game ends. The credits it ended with.
long long playOnce(long long& startCredits, std::string& failure) {
    SlotsOptions options;
    options.headless = true;
    options.seed = 7;
    const ContentRoots roots = testContentRoots();
    std::ostringstream out;
    std::ostringstream err;
    auto app = std::make_unique<SlotsApplication>(options, roots, out, err);
    std::string error;
    if (!app->start(error)) {
        failure = "start: " + error + err.str();
        return -1;
    }
    startCredits = app->getPlayerProgress().getCurrentCredits();
    engine::Director& director = app->getDirector();
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            director.step(kFrame);
        }
    };
    frames(10);
    if (!closeQueuedPopups(*app)) {
        failure = "a popup on the menu did not close";
        return -1;
    }
    MainMenuScene* menu = app->getMainMenu();
    if (!menu || !menu->getMainMenuLayer()) {
        failure = "no main menu";
        return -1;
    }
    bool opened = false;
    for (LevelButton* button : menu->getMainMenuLayer()->getLevelButtons()) {
        if (button && !button->isLocked() && button->isVisible() && tapNode(director, *button)) {
            opened = true;
            break;
        }
    }
    frames(10);
    if (!opened || !app->getGameScene()) {
        failure = "no level opened from the menu" + err.str();
        return -1;
    }
    tapNode(director, *app->getGameScene()->getHudLayer()->getSpinButton());
    frames(240);
    // Back to the menu with a celebration or a win cycle perhaps still going.
    director.getEventDispatcher().dispatchCustomEvent("OPEN_MAIN_MENU_SCENE");
    frames(10);
    if (!app->getMainMenu() || app->getGameScene()) {
        failure = "the menu did not come back";
        return -1;
    }
    const long long credits = app->getPlayerProgress().getCurrentCredits();
    app.reset();
    return credits;
}

TEST(StartQuitTest, TheWholeGameStartsAndEndsRepeatedlyInOneProcessKeepingTheCredits) {
    long long previous = -1;
    for (int round = 0; round < 4; ++round) {
        std::string failure;
        SCOPED_TRACE("round " + std::to_string(round));
        long long startCredits = -1;
        const long long credits = playOnce(startCredits, failure);
        ASSERT_GE(credits, 0) << failure;
        if (previous >= 0) {
            EXPECT_EQ(startCredits, previous) << "the next start finds what the last one kept";
        }
        previous = credits;
    }
}

}  // namespace
