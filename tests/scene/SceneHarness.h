#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "engine/scene/Director.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "game/app/ContentLocator.h"
#include "game/app/GameLoop.h"
#include "game/app/SlotsApplication.h"
#include "game/app/ViewManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/flow/GameScene.h"
#include "game/hud/HudLayer.h"
#include "game/modulecommon/RateModule.h"
#include "game/outcome/GameOutcomeStorage.h"
#include "game/reels/GridLayer.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"
#include "tests/scene/TestGameStart.h"

// Every test program of the in-level scene keeps the player's state in a folder of its own,
// set before anything opens the process-wide store.
class WritableFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("slots-scene-tests-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ::setenv("SLOTS_WRITABLE_PATH", dir.c_str(), 1);
        m_dir = dir.string();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

private:
    std::string m_dir;
};

// The first popup of type T on the game's popup layer; null when none shows.
template <class T>
T* popupOfType() {
    engine::Node* layer = ViewManager::getPopupLayer();
    if (layer == nullptr) {
        return nullptr;
    }
    for (const auto& child : layer->getChildren()) {
        if (auto* found = dynamic_cast<T*>(child.get())) {
            return found;
        }
    }
    return nullptr;
}

// The real in-level scene of a packaged level, headless, stepped by hand at 1/60 s, with the
// player's touches sent to the HUD through the director's touch entry.
class SceneHarness {
public:
    static constexpr float FRAME = 1.0f / 60.0f;

    explicit SceneHarness(const std::string& level = "level0", std::uint32_t seed = 1) {
        forgetPlayer();
        options = headlessLevelOptions(level, seed);
        app = std::make_unique<SlotsApplication>(options, testContentRoots(), out, err);
        std::string error;
        started = app->start(error);
        EXPECT_TRUE(started) << error << err.str();
    }

    // A fresh player: the stored state of an earlier test is dropped.
    static void forgetPlayer() {
        engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
        for (const char* key :
             {PlayerProgressManager::CREDITS_KEY, PlayerProgressManager::XP_KEY,
              PlayerProgressManager::STARS_KEY, PlayerProgressManager::BET_KEY,
              PlayerProgressManager::SPINS_KEY, PlayerProgressManager::SESSIONS_KEY,
              PlayerProgressManager::ARRAYS_KEY}) {
            store.deleteValueForKey(key);
        }
        for (int level = 0; level < 8; ++level) {
            store.deleteValueForKey(PlayerProgressManager::roundStateKey(level));
        }
        // Nor has a fresh player been asked to rate the game: the prompt comes from a store's
        // third start on, at a big win, and would hold a round's presentation.
        for (const char* key :
             {RateModule::RATE_TIME_KEY, RateModule::SESSION_COUNT_KEY, RateModule::RATE_DONE_KEY,
              RateModule::DISPLAYED_KEY, RateModule::LAST_VERSION_KEY}) {
            store.deleteValueForKey(key);
        }
        store.flush();
    }

    engine::Director& director() { return app->getDirector(); }
    GameScene& scene() { return *app->getGameScene(); }
    HudLayer& hud() { return *scene().getHudLayer(); }
    GridLayer& grid() { return *scene().getGridLayer(); }
    PlayerProgressManager& player() { return app->getPlayerProgress(); }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            director().step(FRAME);
        }
    }
    // Steps until `done` holds; false after `seconds` of play without it.
    bool runUntil(const std::function<bool()>& done, float seconds = 60.0f) {
        for (float t = 0.0f; t < seconds; t += FRAME) {
            if (done()) {
                return true;
            }
            director().step(FRAME);
        }
        return done();
    }
    void tapSpin() { ASSERT_TRUE(tapNode(director(), *hud().getSpinButton())); }
    void holdSpin(float seconds) {
        ASSERT_TRUE(pressNode(director(), *hud().getSpinButton()));
        frames(static_cast<int>(seconds / FRAME) + 1);
        ASSERT_TRUE(releaseNode(director(), *hud().getSpinButton()));
    }
    void backKey() {
        director().handleKeyPressed(engine::KeyCode::Back);
        director().handleKeyReleased(engine::KeyCode::Back);
    }
    bool ready() { return scene().isSpinAvailable(); }

    // What the first spin of a seed does, computed by the slot engine alone.
    struct FirstSpin {
        const Spinner& spinner;
        const GameOutcomeStorage& outcome;
        const UpdatedTransitions& transitions;
    };
    // The first seed from 1 whose first spin on this level (at the player's bet) satisfies
    // `wanted`; 0 when none of the first 20,000 does.
    std::uint32_t findSeed(const std::function<bool(const FirstSpin&)>& wanted) {
        const LevelData* level = app->getGameModes().getLevelData();
        for (std::uint32_t seed = 1; seed < 20000; ++seed) {
            RandomNumberGenerator::seed(seed);
            engine::EventDispatcher events;
            GameModeManager modes(events);
            GameOutcomeStorage outcome;
            Spinner spinner(modes, outcome);
            modes.setLevelData(level);
            // The reels turn tension on for levels that show it.
            spinner.getTensionDetector().setTensionSequenceEnabled(
                app->getSpinner().getTensionDetector().isTensionSequenceEnabled());
            outcome.spinIsStarting(player().getPlayerCurrentBet());
            spinner.spin();
            const UpdatedTransitions transitions =
                modes.updateGameMode(spinner.getTriggerDetector().getTriggerTransitions());
            if (wanted(FirstSpin{spinner, outcome, transitions})) {
                return seed;
            }
        }
        return 0;
    }

    SlotsOptions options;
    std::ostringstream out;
    std::ostringstream err;
    std::unique_ptr<SlotsApplication> app;
    bool started = false;
};
