#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/events/EventDispatcher.h"
#include "game/app/TextUtils.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/hud/HudLayer.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "tests/hud/ScreenTestSupport.h"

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
        hud = HudLayer::create(player, *reinterpret_cast<SoundEngine*>(&soundStandIn), settings);
        if (hud) {
            screen.scene->addChild(hud, 1);
        }
    }
    ~HudTest() override { LocalizationHandler::clear(); }

    GameScreen screen;
    GameSettingsManager settings;
    PlayerProgressManager player;
    // The HUD keeps its sound set by reference and reads nothing from it yet.
    int soundStandIn = 0;
    engine::RefPtr<HudLayer> hud;
};
