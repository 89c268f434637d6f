/*
 * Gives each HUD test a fresh player, sound engine and HUD on one hand-stepped screen. The player
 * and the sound engine use the event dispatcher of the screen's director, and the HUD is added to
 * its running scene, so stepping the screen drives them together. The texts are held process-wide,
 * not by the fixture, which is why they are cleared both before loading and after the test.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/events/EventDispatcher.h"
#include "game/app/TextUtils.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/hud/HudLayer.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/reels/WinAnimationsManager.h"
#include "game/slot/LevelManager.h"
#include "game/sound/SoundEngine.h"
#include "game/sound/SoundsHandler.h"
#include "tests/hud/ScreenTestSupport.h"

// The game's sound set with no level loaded: the game's own sound names.
class HudSoundSet {
public:
    // The set keeps ownership: the reference ends with this object or with the next call, which
    // replaces the engine.
    SoundEngine& make(PlayerProgressManager& player, engine::Director& director) {
        m_engine =
            std::make_unique<SoundEngine>(m_assets, player, SoundsHandler::getInstance(),
                                          director.getScheduler(), director.getEventDispatcher());
        return *m_engine;
    }

private:
    // Order matters here: the assets are built from the two members above them, and the engine,
    // declared last, is destroyed before the assets it was given.
    LevelManager m_levels;
    WinAnimationsManager m_winAnimations;
    LevelAssetsManager m_assets{m_levels, m_winAnimations};
    std::unique_ptr<SoundEngine> m_engine;
};

// The HUD on a running game screen over a fresh player (1,000,000 credits, star 0, the packaged
// settings), with the game texts it uses.
class HudTest : public ::testing::Test {
protected:
    HudTest()
        : settings(std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json"),
          player(settings, nullptr, false, &screen.director.getEventDispatcher()) {
        LocalizationHandler::clear();
        engine::json::ConfigReport report("texts");
        LocalizationHandler::loadFromText(R"({"MESSAGE_HOLD_SPIN": "HOLD SPIN FOR AUTO-SPIN",
                                              "MESSAGE_GAME_PAYS": "GAME PAYS __val1",
                                              "LOW_COINS_POPUP_TITLE": "LOW ON COINS",
                                              "LOW_COINS_POPUP_DESCRIPTION": "Buy coins?",
                                              "LOW_COINS_POPUP_YES": "BUY",
                                              "LOW_COINS_POPUP_NO": "NO"})",
                                          report);
        // Comes after the texts are loaded, so that they are there for the HUD while it is being
        // created.
        hud = HudLayer::create(player, soundSet.make(player, screen.director), settings);
        if (hud) {
            screen.scene->addChild(hud, 1);
        }
    }
    ~HudTest() override { LocalizationHandler::clear(); }

    // Members are built in this order, whatever the initialiser list says: the player needs the
    // screen's dispatcher and the loaded settings, so it has to stay below both.
    GameScreen screen;
    GameSettingsManager settings;
    PlayerProgressManager player;
    HudSoundSet soundSet;
    engine::RefPtr<HudLayer> hud;
};
