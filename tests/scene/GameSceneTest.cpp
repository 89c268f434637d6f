/*
 * Drives the game scene headless through taps, held presses, the back key and single frames, and
 * checks credits, reel status, buttons, popups and events. Tests that need a certain first spin
 * let a probe game search for a seed, close it, and start the real game with that seed. SpinLog
 * records what the scene reports for each spin, so it has to be attached before the press it
 * should count. Waiting is done in game time through the harness, usually until the scene is ready
 * for the next spin.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/events/EventDispatcher.h"
#include "game/app/GameSceneReplacer.h"
#include "game/app/ViewManager.h"
#include "game/events/CustomEvents.h"
#include "game/levels/BundleManager.h"
#include "game/outcome/GameOutcomeStorage.h"
#include "game/popup/TemplatePopup.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"
#include "game/sound/SoundsHandler.h"
#include "tests/scene/SceneHarness.h"

namespace {

// These three must agree with the numbers getGridStatus() returns; nothing but the tests ties them
// together.
constexpr int kSpinning = 0;
constexpr int kStopping = 1;
constexpr int kStopped = 2;

::testing::Environment* const kWritable =
    ::testing::AddGlobalTestEnvironment(new WritableFolderEnvironment);

// Counts the spins the scene starts.
struct SpinLog {
    // The observer captures `this`, so reports go to the object built here and a copy would
    // receive none.
    explicit SpinLog(GameScene& scene) {
        scene.setSpinObserver(
            [this](const GameScene::SpinReport& report) { spins.push_back(report); });
    }
    std::vector<GameScene::SpinReport> spins;
};

// The listener keeps the pointer, so the counter must live for as long as the event can still be
// sent.
int countEvents(engine::EventDispatcher& events, const std::string& name, int* counter) {
    events.addCustomEventListener(
        name, [counter](engine::EventCustom&) { ++*counter; }, 0);
    return 0;
}

// A reel position of -1 means that no reel is held in tension. Tension would lengthen the stop and
// a transition would put a popup after it, and either would upset the timing checked in the first
// test.
bool noTension(const SceneHarness::FirstSpin& spin) {
    return spin.spinner.getTensionDetector().getReelPosition() == -1 &&
           !spin.transitions.startedTransition;
}

// Presses the button three times in one spin: the first starts the reels, the second stops them
// early and the third must do nothing. Status, credits and spin count are checked after each press
// that could change them.
TEST(GameSceneTest, SpinButtonSpinsThenStopsEarlyThenIsIgnoredWhileStopping) {
    std::uint32_t seed = 0;
    {
        SceneHarness probe;
        seed = probe.findSeed(noTension);
    }
    ASSERT_NE(seed, 0u);
    SceneHarness game("level0", seed);
    ASSERT_TRUE(game.started);
    SpinLog log(game.scene());
    const long long before = game.player().getCurrentCredits();
    const long long bet = game.player().getPlayerCurrentBet();
    ASSERT_TRUE(game.ready());

    game.tapSpin();
    ASSERT_EQ(log.spins.size(), 1u);
    EXPECT_TRUE(log.spins[0].paid);
    EXPECT_EQ(game.grid().getGridStatus(), kSpinning);
    // With 1000 credits, a bet of 50 and a win of 20, this expects 970 while the reels are still
    // turning.
    EXPECT_EQ(game.player().getCurrentCredits(), before - bet + log.spins[0].win)
        << "the bet is charged and the win credited when the spin starts";

    // Thirty frames are half a second, which leaves 2.0 of the 2.5 seconds a normal first stop
    // takes.
    game.frames(30);
    game.tapSpin();
    EXPECT_EQ(game.grid().getGridStatus(), kStopping);
    EXPECT_TRUE(game.grid().isQuickStop());

    game.tapSpin();
    EXPECT_EQ(log.spins.size(), 1u) << "a press while the reels slow down starts nothing";
    EXPECT_EQ(game.grid().getGridStatus(), kStopping);
    EXPECT_EQ(game.player().getCurrentCredits(), before - bet + log.spins[0].win);

    // Without tension an early stop (reels 0.2 s apart) has every reel settled before a
    // normal stop would have settled its first (2.5 s after the start, 2.0 s from here).
    ASSERT_TRUE(game.runUntil([&] { return game.grid().getGridStatus() == kStopped; }, 1.95f));
    // Stopped reels are not yet the end of a spin: the steps that follow them must finish before
    // the scene takes another.
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 30.0f));
    EXPECT_EQ(log.spins.size(), 1u);
    EXPECT_TRUE(game.hud().isMainMenuButtonEnabled()) << "the buttons come back after the chain";
}

// Needs a first spin that wins, so that there is something to present, and that starts no
// transition, so that no popup takes over.
TEST(GameSceneTest, PressesDuringThePresentationAreIgnored) {
    std::uint32_t seed = 0;
    {
        SceneHarness probe;
        seed = probe.findSeed([](const SceneHarness::FirstSpin& spin) {
            return spin.outcome.getCurrentSpinWinCredits() > 0 &&
                   !spin.transitions.startedTransition;
        });
    }
    ASSERT_NE(seed, 0u);
    SceneHarness game("level0", seed);
    ASSERT_TRUE(game.started);
    SpinLog log(game.scene());
    game.tapSpin();
    ASSERT_TRUE(game.runUntil([&] { return game.scene().isSpinBlocked(); }, 10.0f));
    // The win was credited when the spin started, so any change after this point could only come
    // from the extra press.
    const long long credits = game.player().getCurrentCredits();
    game.tapSpin();
    EXPECT_EQ(log.spins.size(), 1u);
    EXPECT_EQ(game.player().getCurrentCredits(), credits);
    EXPECT_EQ(game.grid().getGridStatus(), kStopped);
    // The win cycle goes on until the next press, which then spins at once.
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 10.0f));
    // Two seconds of idle play show that the win cycle repeats by itself while the scene is
    // already ready for a spin.
    game.frames(120);
    EXPECT_GT(game.scene().getNumberOfRunningActions(), 0u) << "the win cycle";
    game.tapSpin();
    EXPECT_EQ(log.spins.size(), 2u);
}

struct CreditCase {
    const char* name;
    int betIndex;
    bool expectMiniShop;
};

class InsufficientCreditsTest : public ::testing::TestWithParam<CreditCase> {};

// Runs once for each bet index with the player one credit short. The press must cost nothing and
// free the button again; which offer follows depends on whether a lower bet exists.
TEST_P(InsufficientCreditsTest, NoSpinNoChargeAndTheRightOffer) {
    SceneHarness game;
    ASSERT_TRUE(game.started);
    PlayerProgressManager& player = game.player();
    player.setPlayerCurrentBetIndex(GetParam().betIndex);
    // Makes sure the index was accepted. Otherwise the second case could silently repeat the first
    // at the lowest bet.
    ASSERT_EQ(player.getPlayerCurrentBetIndex(), GetParam().betIndex);
    // One coin short of the bet.
    player.changeCreditsBy(player.getPlayerCurrentBet() - 1 - player.getCurrentCredits(), false,
                           false);
    // For a bet of 50 and 1000 credits the change above is 50 - 1 - 1000 = -951, which leaves 49.
    const long long credits = player.getCurrentCredits();
    int miniShop = 0;
    int resetSpin = 0;
    countEvents(game.director().getEventDispatcher(), events::OPEN_PURCHASE_MINI_SHOP, &miniShop);
    countEvents(game.director().getEventDispatcher(), events::RESET_SPIN_BUTTON, &resetSpin);
    SpinLog log(game.scene());

    game.tapSpin();
    game.frames(10);
    EXPECT_TRUE(log.spins.empty());
    EXPECT_EQ(player.getCurrentCredits(), credits);
    EXPECT_EQ(game.grid().getGridStatus(), kStopped);
    EXPECT_EQ(resetSpin, 1);
    // At index 0 the bet cannot go lower, so the shop is the only way on. At index 1 the player
    // can still reduce the bet, and the shop must stay closed.
    EXPECT_EQ(miniShop, GetParam().expectMiniShop ? 1 : 0);
    EXPECT_TRUE(game.hud().isMainMenuButtonEnabled());
    EXPECT_TRUE(game.ready());
}

INSTANTIATE_TEST_SUITE_P(Offers, InsufficientCreditsTest,
                         ::testing::Values(CreditCase{"lowest bet: the mini shop", 0, true},
                                           CreditCase{"a lower bet is affordable", 1, false}),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // so the readable text in `name` cannot serve. The flag differs
                             // between the two cases, which keeps the names unique.
                             return info.param.expectMiniShop ? "MiniShop" : "LowCoins";
                         });

TEST(GameSceneTest, HoldingSpinTurnsAutoSpinOnAndTheAutoButtonTurnsItOff) {
    SceneHarness game;
    ASSERT_TRUE(game.started);
    SpinLog log(game.scene());
    game.holdSpin(1.2f);
    EXPECT_TRUE(game.hud().isAutoSpinActivated());
    ASSERT_GE(log.spins.size(), 1u) << "the release still spins";

    // The release of the button accounts for one spin, so three mean that others started without a
    // press.
    ASSERT_TRUE(game.runUntil([&] { return log.spins.size() >= 3; }, 60.0f))
        << "auto-spin respins by itself";
    EXPECT_FALSE(game.hud().isMainMenuButtonEnabled()) << "buttons stay off during auto-spin";

    ASSERT_TRUE(tapNode(game.director(), *game.hud().getAutoSpinButton()));
    EXPECT_FALSE(game.hud().isAutoSpinActivated());
    // Counted after auto-spin is off, when the last spin may still be turning. That spin is
    // allowed to finish, and three more seconds must bring no new one.
    const std::size_t spins = log.spins.size();
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 60.0f));
    game.frames(180);
    EXPECT_EQ(log.spins.size(), spins) << "no respin once auto-spin is off";
    EXPECT_TRUE(game.hud().isMainMenuButtonEnabled());
}

TEST(GameSceneTest, BackKeyIsConsumedAndLeavesOnlyWhenTheMenuButtonIsOn) {
    SceneHarness game;
    ASSERT_TRUE(game.started);
    int menu = 0;
    countEvents(game.director().getEventDispatcher(), events::OPEN_MAIN_MENU_SCENE, &menu);
    int laterListener = 0;
    engine::KeyboardListener spy;
    // The spy is registered to come after the scene's own listener, so it hears a release only if
    // the scene lets the key through.
    spy.onKeyReleased = [&](engine::KeyCode, engine::EventKeyboard&) { ++laterListener; };
    game.director().getEventDispatcher().addKeyboardListener(spy, 5);

    game.tapSpin();
    EXPECT_FALSE(game.hud().isMainMenuButtonEnabled());
    game.backKey();
    EXPECT_EQ(menu, 0);
    EXPECT_EQ(laterListener, 0) << "the scene stops the key even when it does nothing";

    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 30.0f));
    game.backKey();
    EXPECT_EQ(menu, 1);
    EXPECT_EQ(laterListener, 0);
    // The scene asked to leave on the press before, so a second request must not follow from
    // another press.
    game.backKey();
    EXPECT_EQ(menu, 1) << "the scene's key listener is gone after leaving";
}

// Looks only at the direct children of the popup layer. The cast also accepts classes derived from
// T, and having no layer at all counts as no popup.
template <class T>
bool popupShown() {
    engine::Node* layer = ViewManager::getPopupLayer();
    if (layer == nullptr) {
        return false;
    }
    for (const auto& child : layer->getChildren()) {
        if (dynamic_cast<T*>(child.get()) != nullptr) {
            return true;
        }
    }
    return false;
}

// Follows one round from the paid spin that triggers it, through the start popup and the free
// spins, to the end popup and the base game. The credits are then checked against the sum of the
// reported wins.
TEST(GameSceneTest, FreeSpinRoundFromItsPopupToItsEndPopupAndBack) {
    std::uint32_t seed = 0;
    {
        SceneHarness probe;
        ASSERT_TRUE(probe.started);
        seed = probe.findSeed([](const SceneHarness::FirstSpin& spin) {
            return spin.transitions.startedTransition &&
                   spin.transitions.startedTransition->targetMode == GameMode::FreeSpin;
        });
    }
    ASSERT_NE(seed, 0u) << "no seed starts free spins on level0";
    SceneHarness game("level0", seed);
    ASSERT_TRUE(game.started);
    SpinLog log(game.scene());
    GameModeManager& modes = game.app->getGameModes();

    game.tapSpin();
    ASSERT_EQ(log.spins.size(), 1u);
    // Read directly after the press, when the bet and the paid spin's win are already booked, so
    // later changes belong to the round.
    const long long afterPaidSpin = game.player().getCurrentCredits();
    ASSERT_TRUE(game.runUntil([] { return popupShown<FreeSpinStartPopup>(); }, 30.0f))
        << "the free spins are announced";
    EXPECT_EQ(modes.getCurrentGameMode(), GameMode::FreeSpin);
    // Read while the start popup is up, before the first free spin lowers it.
    const int freeSpins = modes.getFreeSpinsLeft();
    EXPECT_GT(freeSpins, 0);

    ASSERT_TRUE(game.runUntil([&] { return log.spins.size() >= 2; }, 30.0f))
        << "the first free spin starts by itself after the popup";
    EXPECT_FALSE(log.spins[1].paid);
    EXPECT_FALSE(game.hud().isMainMenuButtonEnabled());

    ASSERT_TRUE(game.runUntil([] { return popupShown<GameModeEndPopup>(); }, 600.0f))
        << "the round ends with its end popup";
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 60.0f));
    EXPECT_EQ(modes.getCurrentGameMode(), GameMode::Default);
    EXPECT_TRUE(game.hud().isMainMenuButtonEnabled());
    long long freeWins = 0;
    // Starts at 1 because entry 0 is the paid spin that triggered the round.
    for (std::size_t i = 1; i < log.spins.size(); ++i) {
        EXPECT_FALSE(log.spins[i].paid) << "spin " << i;
        freeWins += log.spins[i].win;
    }
    // A minimum only, as a retrigger can add spins during the round.
    EXPECT_GE(log.spins.size(), static_cast<std::size_t>(1 + freeSpins));
    // Level-up coins are not a spin win, so they are taken off first. With 950 after the paid spin
    // and 300 won in free spins, 1250 must remain.
    EXPECT_EQ(game.player().getCurrentCredits() - game.player().getLevelUpReward().first,
              afterPaidSpin + freeWins - 0)
        << "free spins charge nothing and pay their wins";
    EXPECT_EQ(game.app->getOutcomeStorage().getGameModeCredits(GameMode::FreeSpin), freeWins);

    const std::size_t spins = log.spins.size();
    game.frames(180);
    EXPECT_EQ(log.spins.size(), spins) << "no respin after the round";
}

// Swaps level0 for level 1 without going through the menu, with a sound effect playing, and checks
// that the new scene takes over fully and can be played.
TEST(GameSceneTest, ALevelChangeInsideALevelBuildsTheNewLevelsSceneAndStopsTheEffects) {
    SceneHarness game("level0", 5);
    ASSERT_TRUE(game.started);
    game.frames(5);
    GameScene* before = game.app->getGameScene();
    const int effect = SoundsHandler::getInstance().playSfx("btn-click", true);
    // The effect must really be playing before the change, or the check that it stopped would pass
    // without proving anything.
    ASSERT_GE(effect, 0);
    ASSERT_EQ(engine::AudioEngine::getInstance().getState(effect), engine::AudioState::Playing);

    // The level's content is selected before its scene is created, so that the new scene is built
    // from the right level.
    ASSERT_TRUE(game.app->getBundles().selectLevel(1));
    ViewManager::showScene(GameSceneReplacer::create(game.player(), 1));
    EXPECT_NE(engine::AudioEngine::getInstance().getState(effect), engine::AudioState::Playing)
        << "a scene change stops the effects";
    game.frames(3);
    // `before` is only compared as an address from here on and must not be dereferenced, since the
    // old scene may already be destroyed.
    GameScene* after = game.app->getGameScene();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(game.director().getRunningScene(), after);
    EXPECT_EQ(game.player().getCurrentLevel(), 1) << "the old scene leaving must not undo it";
    EXPECT_NE(game.app->getGameModes().getLevelData(), nullptr);

    // The new level plays.
    SpinLog log(*after);
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 5.0f));
    game.tapSpin();
    EXPECT_EQ(log.spins.size(), 1u);
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 60.0f));
}

}  // namespace
