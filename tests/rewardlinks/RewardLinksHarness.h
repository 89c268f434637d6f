#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/storage/KeyValueStore.h"
#include "game/app/AutoplayDriver.h"
#include "game/app/GameLoop.h"
#include "game/app/ViewManager.h"
#include "game/economy/GameSettingsManager.h"
#include "game/hud/LevelUpAnimation.h"
#include "tests/scene/SceneHarness.h"

// The spins a scene starts.
struct SpinLog {
    explicit SpinLog(GameScene& scene) {
        scene.setSpinObserver(
            [this](const GameScene::SpinReport& report) { spins.push_back(report); });
    }
    std::vector<GameScene::SpinReport> spins;
};

template <class T>
bool popupShown() {
    return popupOfType<T>() != nullptr;
}

inline LevelUpAnimation* levelUpShown() {
    return popupOfType<LevelUpAnimation>();
}

// Stores the player `spins` paid spins (at the current bet) short of leaving star level
// `stars`, and has the player progress read it back.
inline void primeOneSpinBeforeStar(SceneHarness& game, int stars, int spins = 1) {
    const GameSettingsManager settings("data/GameSettings.json");
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setStringForKey(PlayerProgressManager::STARS_KEY, std::to_string(stars));
    store.setStringForKey(PlayerProgressManager::XP_KEY, "0");
    store.flush();
    game.player().configUserFromBackup();
    const float limit = settings.getXpLimitForStar(stars);
    const float perSpin = settings.getXpPerSpin(game.player().getPlayerCurrentBet());
    ASSERT_GT(perSpin, 0.0f);
    store.setStringForKey(PlayerProgressManager::XP_KEY,
                          std::to_string(limit - perSpin * static_cast<float>(spins)));
    store.flush();
    game.player().configUserFromBackup();
    ASSERT_EQ(game.player().getCurrentStars(), stars);
    ASSERT_LT(game.player().getCurrentXp(), limit);
}

// A touch on a named widget of the celebration, through the director as a player's finger.
inline bool tapCelebration(SceneHarness& game, LevelUpAnimation& celebration, const char* name) {
    engine::Node* node = celebration.getRoot()->getDescendantByName(name);
    return node != nullptr && tapNode(game.director(), *node);
}

// A touch on the celebration's backdrop near its top-left corner, away from every button.
inline bool tapBlanketCorner(SceneHarness& game, LevelUpAnimation& celebration) {
    engine::Node* blanket = celebration.getRoot()->getDescendantByName("blanket");
    if (blanket == nullptr || !blanket->isRunning()) {
        return false;
    }
    const engine::Size size = blanket->getContentSize();
    const engine::Vec2 at = designToFramePoint(
        game.director(),
        blanket->convertToWorldSpace(engine::Vec2(size.width * 0.05f, size.height * 0.95f)));
    game.director().handleTouchBegan(0, at);
    game.director().handleTouchEnded(0, at);
    return true;
}

// The game started again over the state the last run stored (the player is kept).
struct RestartedGame {
    RestartedGame() {
        options = headlessLevelOptions("level0", 1);
        app = std::make_unique<SlotsApplication>(options, testContentRoots(), out, err);
        std::string error;
        started = app->start(error);
        if (!started) {
            err << error;
        }
    }
    SlotsOptions options;
    std::ostringstream out;
    std::ostringstream err;
    std::unique_ptr<SlotsApplication> app;
    bool started = false;
};
