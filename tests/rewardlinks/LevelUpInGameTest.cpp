// The level-up inside the running game: the reward is paid once whatever the player does with
// the celebration, the jump to a newly unlocked machine lands there with the player's state,
// and a level-up inside a free-spin round leaves the round whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/CommonLoadingLayer.h"
#include "game/app/GameSceneReplacer.h"
#include "game/app/ViewManager.h"
#include "game/economy/GameSettingsManager.h"
#include "game/flow/LevelUpLink.h"
#include "game/hud/LevelUpAnimation.h"
#include "game/levels/BundleManager.h"
#include "game/popup/TemplatePopup.h"
#include "tests/rewardlinks/RewardLinksHarness.h"

namespace {

// One writable folder for the whole program (both files of this test program use it).
::testing::Environment* const kWritable =
    ::testing::AddGlobalTestEnvironment(new WritableFolderEnvironment);

TEST(LevelUpInGameTest, RewardIsPaidOnceAndCollectingEndsTheChainInTheSameMachine) {
    SceneHarness game;
    ASSERT_TRUE(game.started);
    // One spin from the first star: nothing new is unlocked by it.
    primeOneSpinBeforeStar(game, 0);
    const long long before = game.player().getCurrentCredits();
    SpinLog log(game.scene());
    game.tapSpin();
    ASSERT_EQ(log.spins.size(), 1u);
    const long long reward = game.player().getLevelUpReward().first;
    ASSERT_GT(reward, 0) << "the spin raised the stars";
    EXPECT_EQ(game.player().getCurrentStars(), 1);
    const long long afterSpin = before - log.spins[0].bet + log.spins[0].win + reward;
    EXPECT_EQ(game.player().getCurrentCredits(), afterSpin) << "paid when the stars went up";

    LevelUpAnimation* celebration = nullptr;
    ASSERT_TRUE(game.runUntil([&] { return (celebration = levelUpShown()) != nullptr; }, 30.0f));
    game.frames(60);
    ASSERT_TRUE(tapCelebration(game, *celebration, "btnCollect"));
    bool unlockedShown = false;
    ASSERT_TRUE(game.runUntil(
        [&] {
            if (LevelUpAnimation* shown = levelUpShown()) {
                unlockedShown =
                    unlockedShown || shown->getState() == LevelUpAnimation::STATE_GAME_UNLOCKED;
            }
            return game.ready();
        },
        30.0f))
        << "the chain ends";
    EXPECT_FALSE(unlockedShown) << "no machine was unlocked";
    EXPECT_EQ(levelUpShown(), nullptr);
    EXPECT_EQ(game.player().getCurrentCredits(), afterSpin) << "collecting pays nothing more";
    EXPECT_EQ(game.player().getLevelUpReward().first, 0);
    EXPECT_EQ(game.player().getCurrentLevel(), 0);
    EXPECT_TRUE(game.hud().isMainMenuButtonEnabled());

    // The next spin celebrates nothing.
    game.tapSpin();
    ASSERT_EQ(log.spins.size(), 2u);
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 30.0f));
    EXPECT_EQ(game.player().getCurrentCredits(), afterSpin - log.spins[1].bet + log.spins[1].win);
}

// The packaged catalogue unlocks level 1 at 4 stars, level 2 at 8 and level 3 at 12.
TEST(LevelUpInGameTest, NewlyUnlockedMachineIsTheHighestOneTheseStarsOpened) {
    SceneHarness game;
    ASSERT_TRUE(game.started);
    struct Case {
        int before, after, expected;
    };
    for (const Case& c : std::vector<Case>{{0, 1, -1},
                                           {3, 4, 1},
                                           {4, 7, -1},
                                           {3, 8, 2},
                                           {0, 12, 3},
                                           {12, 13, -1},
                                           {0, 0, -1},
                                           {-1, 0, -1}}) {
        EXPECT_EQ(LevelUpLink::findNewlyUnlockedLevel(c.before, c.after), c.expected)
            << c.before << " -> " << c.after << " stars";
    }
}

// The player leaves the machine while the celebration is up: the chain goes with the scene,
// the reward stays paid and is not celebrated again in the next machine.
TEST(LevelUpInGameTest, LeavingTheMachineMidCelebrationKeepsThePaidRewardAndShowsItNoMore) {
    SceneHarness game;
    ASSERT_TRUE(game.started);
    primeOneSpinBeforeStar(game, 0);
    SpinLog log(game.scene());
    game.tapSpin();
    ASSERT_TRUE(game.runUntil([] { return levelUpShown() != nullptr; }, 30.0f));
    const long long credits = game.player().getCurrentCredits();
    GameScene* before = game.app->getGameScene();

    ASSERT_TRUE(game.app->getBundles().selectLevel(1));
    ViewManager::showScene(GameSceneReplacer::create(game.player(), 1));
    ASSERT_TRUE(game.runUntil(
        [&] {
            return game.app->getGameScene() != before &&
                   game.director().getRunningScene() == game.app->getGameScene() && game.ready();
        },
        10.0f));
    EXPECT_EQ(game.player().getLevelUpReward().first, 0) << "the unshown reward is forgotten";
    EXPECT_EQ(game.player().getCurrentCredits(), credits);

    SpinLog next(game.scene());
    game.tapSpin();
    ASSERT_EQ(next.spins.size(), 1u);
    bool celebrated = false;
    ASSERT_TRUE(game.runUntil(
        [&] {
            celebrated = celebrated || levelUpShown() != nullptr;
            return game.ready();
        },
        30.0f));
    EXPECT_FALSE(celebrated);
    EXPECT_EQ(game.player().getCurrentCredits(), credits - next.spins[0].bet + next.spins[0].win);
}

// The game is closed while the celebration is up: the stored credits hold the reward once, and
// the next start neither pays nor shows it again.
TEST(LevelUpInGameTest, QuittingMidCelebrationStoresTheRewardOnce) {
    long long stored = 0;
    int stars = 0;
    {
        SceneHarness game;
        ASSERT_TRUE(game.started);
        primeOneSpinBeforeStar(game, 0);
        game.tapSpin();
        ASSERT_TRUE(game.runUntil([] { return levelUpShown() != nullptr; }, 30.0f));
        stored = game.player().getCurrentCredits();
        stars = game.player().getCurrentStars();
        game.app.reset();  // quits: the state is written as the game ends
    }
    RestartedGame again;
    ASSERT_TRUE(again.started) << again.err.str();
    EXPECT_EQ(again.app->getPlayerProgress().getCurrentCredits(), stored);
    EXPECT_EQ(again.app->getPlayerProgress().getCurrentStars(), stars);
    EXPECT_EQ(again.app->getPlayerProgress().getLevelUpReward().first, 0);
}

struct JumpCase {
    const char* name;
    bool autoSpin;
};

class LevelUpJumpTest : public ::testing::TestWithParam<JumpCase> {};

// Four stars unlock level 1: the celebration offers it, and its play button takes the player
// there at the end of the chain (with auto-spin on, no spin is started in the machine being
// left), with credits, stars and experience as they were.
TEST_P(LevelUpJumpTest, PlayOnTheUnlockedMachineLandsThereWithThePlayersState) {
    SceneHarness game;
    ASSERT_TRUE(game.started);
    primeOneSpinBeforeStar(game, 3);
    SpinLog log(game.scene());
    if (GetParam().autoSpin) {
        game.holdSpin(1.5f);
        ASSERT_TRUE(game.hud().isAutoSpinActivated());
    } else {
        game.tapSpin();
    }
    ASSERT_GE(log.spins.size(), 1u);
    const std::size_t spinsBeforeJump = log.spins.size();
    ASSERT_EQ(game.player().getCurrentStars(), 4);

    LevelUpAnimation* celebration = nullptr;
    ASSERT_TRUE(game.runUntil([&] { return (celebration = levelUpShown()) != nullptr; }, 30.0f));
    game.frames(60);
    ASSERT_TRUE(tapCelebration(game, *celebration, "btnCollect"));
    ASSERT_TRUE(game.runUntil(
        [&] { return celebration->getState() == LevelUpAnimation::STATE_GAME_UNLOCKED; }, 10.0f));
    game.frames(60);
    const long long credits = game.player().getCurrentCredits();
    const float xp = game.player().getCurrentXp();
    GameScene* before = game.app->getGameScene();
    ASSERT_TRUE(tapCelebration(game, *celebration, "btnPlay"));

    bool loadingSeen = false;
    ASSERT_TRUE(game.runUntil(
        [&] {
            engine::Scene* running = game.director().getRunningScene();
            for (engine::Node* at :
                 {static_cast<engine::Node*>(running),
                  running ? running->getChildByName(ViewManager::POPUP_LAYER_NAME) : nullptr}) {
                if (at == nullptr) {
                    continue;
                }
                for (const auto& child : at->getChildren()) {
                    loadingSeen =
                        loadingSeen || dynamic_cast<CommonLoadingLayer*>(child.get()) != nullptr;
                }
            }
            return game.app->getGameScene() != before &&
                   game.director().getRunningScene() == game.app->getGameScene();
        },
        30.0f))
        << "the game switches to the unlocked machine";
    EXPECT_TRUE(loadingSeen) << "a loading layer covers the switch";
    EXPECT_EQ(log.spins.size(), spinsBeforeJump)
        << "no spin was started in the machine left behind";
    EXPECT_EQ(game.player().getCurrentLevel(), 1);
    EXPECT_EQ(game.player().getCurrentCredits(), credits);
    EXPECT_EQ(game.player().getCurrentStars(), 4);
    EXPECT_FLOAT_EQ(game.player().getCurrentXp(), xp);
    EXPECT_EQ(game.player().getLevelUpReward().first, 0);

    // The new machine plays.
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 10.0f));
    SpinLog next(game.scene());
    game.tapSpin();
    ASSERT_EQ(next.spins.size(), 1u);
    EXPECT_TRUE(next.spins[0].paid);
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 60.0f));
    EXPECT_EQ(game.player().getCurrentCredits(), credits - next.spins[0].bet + next.spins[0].win);
}

INSTANTIATE_TEST_SUITE_P(Starts, LevelUpJumpTest,
                         ::testing::Values(JumpCase{"tapped", false}, JumpCase{"autoSpin", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Passing the unlocked machine by (a tap beside it) keeps the player where they are.
TEST(LevelUpInGameTest, CollectWithoutPlayStaysInTheMachine) {
    SceneHarness game;
    ASSERT_TRUE(game.started);
    primeOneSpinBeforeStar(game, 3);
    GameScene* before = game.app->getGameScene();
    game.tapSpin();
    LevelUpAnimation* celebration = nullptr;
    ASSERT_TRUE(game.runUntil([&] { return (celebration = levelUpShown()) != nullptr; }, 30.0f));
    game.frames(60);
    ASSERT_TRUE(tapCelebration(game, *celebration, "btnCollect"));
    ASSERT_TRUE(game.runUntil(
        [&] { return celebration->getState() == LevelUpAnimation::STATE_GAME_UNLOCKED; }, 10.0f));
    game.frames(60);
    ASSERT_TRUE(tapBlanketCorner(game, *celebration));
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 30.0f));
    game.frames(120);
    EXPECT_EQ(game.app->getGameScene(), before);
    EXPECT_EQ(game.player().getCurrentLevel(), 0);
}

// The stars go up on the first free spin of a round, with a new machine unlocked: it is shown
// but not offered (the round would be lost), and every free spin of the round is played.
TEST(LevelUpInGameTest, LevelUpDuringFreeSpinsOffersNoJumpAndLosesNoFreeSpin) {
    std::uint32_t seed = 0;
    {
        SceneHarness probe;
        ASSERT_TRUE(probe.started);
        seed = probe.findSeed([](const SceneHarness::FirstSpin& spin) {
            return spin.transitions.startedTransition &&
                   spin.transitions.startedTransition->targetMode == GameMode::FreeSpin &&
                   spin.outcome.getCurrentSpinRubiesCount() == 0;
        });
    }
    ASSERT_NE(seed, 0u) << "no seed starts free spins on level0";
    SceneHarness game("level0", seed);
    ASSERT_TRUE(game.started);
    // The paid spin leaves the player one spin short of the fourth star.
    primeOneSpinBeforeStar(game, 3, 2);
    SpinLog log(game.scene());
    GameModeManager& modes = game.app->getGameModes();
    game.tapSpin();
    ASSERT_EQ(game.player().getCurrentStars(), 3);
    ASSERT_TRUE(game.runUntil([] { return popupShown<FreeSpinStartPopup>(); }, 30.0f));
    const int freeSpins = modes.getFreeSpinsLeft();
    ASSERT_GT(freeSpins, 0);

    LevelUpAnimation* celebration = nullptr;
    ASSERT_TRUE(game.runUntil([&] { return (celebration = levelUpShown()) != nullptr; }, 60.0f))
        << "the first free spin raises the stars";
    EXPECT_EQ(game.player().getCurrentStars(), 4);
    EXPECT_EQ(modes.getCurrentGameMode(), GameMode::FreeSpin);
    game.frames(60);
    ASSERT_TRUE(tapCelebration(game, *celebration, "btnCollect"));
    ASSERT_TRUE(game.runUntil(
        [&] { return celebration->getState() == LevelUpAnimation::STATE_GAME_UNLOCKED; }, 10.0f));
    EXPECT_NE(celebration->getRoot()->getDescendantByName("btnNewGame"), nullptr);
    EXPECT_EQ(celebration->getRoot()->getDescendantByName("btnPlay"), nullptr)
        << "no jump in the middle of a round";
    game.frames(60);
    ASSERT_TRUE(tapBlanketCorner(game, *celebration));

    ASSERT_TRUE(game.runUntil([] { return popupShown<GameModeEndPopup>(); }, 600.0f))
        << "the round ends with its end popup";
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 60.0f));
    int played = 0;
    for (std::size_t i = 1; i < log.spins.size(); ++i) {
        EXPECT_FALSE(log.spins[i].paid);
        ++played;
    }
    EXPECT_GE(played, freeSpins) << "every free spin of the round was played";
    EXPECT_EQ(modes.getCurrentGameMode(), GameMode::Default);
    EXPECT_EQ(game.player().getCurrentLevel(), 0);
    EXPECT_EQ(game.player().getLevelUpReward().first, 0);
}

// The headless program gets through a level-up by itself, collecting and staying put.
TEST(LevelUpInGameTest, AutoplayCollectsAndStays) {
    SceneHarness game;
    ASSERT_TRUE(game.started);
    primeOneSpinBeforeStar(game, 3);
    AutoplayDriver driver(game.director(), game.player(), game.app->getGameModes(), 3, game.out);
    driver.attach(game.scene());
    GameScene* before = game.app->getGameScene();
    bool celebrated = false;
    ASSERT_TRUE(game.runUntil(
        [&] {
            celebrated = celebrated || levelUpShown() != nullptr;
            return !driver.afterFrame();
        },
        120.0f));
    EXPECT_TRUE(driver.getStopReason().empty()) << driver.getStopReason();
    EXPECT_EQ(driver.getPaidSpins(), 3u);
    EXPECT_TRUE(celebrated);
    EXPECT_EQ(game.app->getGameScene(), before);
    EXPECT_EQ(game.player().getCurrentLevel(), 0);
}

}  // namespace
