// The level-up celebration: reward, collect (once), the unlocked machine and its play button.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "game/app/CoinAnimationRequest.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/economy/UserDefaultsDataStorageManager.h"
#include "game/events/CustomEvents.h"
#include "game/hud/LevelUpAnimation.h"
#include "tests/screens/ScreenHarness.h"

namespace {

using engine::RefPtr;

// Records what the celebration tells the outside world: its callbacks in the order they came, and
// its requests for flying coins. Tests compare the whole list of calls, so a repeated or misplaced
// callback fails them as well as a missing one.
class LevelUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen.director().getEventDispatcher().addCustomEventListener(
            events::ANIMATION_CONTAINER_COINS_ANIMATION_EVENT,
            [this](engine::EventCustom& event) {
                // The request is copied out of the event, so a test can look at it after the
                // dispatch is over without depending on how long the sender keeps it.
                coinFlights.push_back(*static_cast<CoinAnimationRequest*>(event.getUserData()));
            },
            1);
    }

    // Builds a celebration for level 7 whose four callbacks write their names into the call log. A
    // value of -1 for credits or maximum bet leaves that part out, and an empty image means no
    // machine was unlocked. The node joins the scene only if it could be created, and the caller
    // has to check the result.
    RefPtr<LevelUpAnimation> show(int credits, int maxBet, const std::string& image, bool canPlay) {
        RefPtr<LevelUpAnimation> celebration = LevelUpAnimation::create(
            7, credits, maxBet, image, canPlay, [this] { calls.push_back("share"); },
            [this] { calls.push_back("collect"); }, [this] { calls.push_back("play"); },
            [this] { calls.push_back("finish"); }, true);
        if (celebration) {
            screen.scene().addChild(celebration);
        }
        return celebration;
    }
    // The centre of a node of the celebration on the screen.
    engine::Vec2 centreOf(LevelUpAnimation& celebration, const char* name) {
        engine::Node* node = celebration.getRoot()->getDescendantByName(name);
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and an empty point is returned.
        EXPECT_NE(node, nullptr) << name;
        if (!node) {
            return {};
        }
        const engine::Size size = node->getContentSize();
        // The middle of the node is found in its own coordinates and then converted, so the
        // position and scale of its parents are taken into account.
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    void tapOn(LevelUpAnimation& celebration, const char* name) {
        const engine::Vec2 at = centreOf(celebration, name);
        screen.tap(at.x, at.y);
    }
    // A spot away from the buttons, for tests where a tap anywhere on the celebration should work.
    void tapBlanket() { screen.tap(200, 1000); }

    // Level 2, for example, gives a path ending in /levels/level2/gfx/HDR/level_button.png.
    // Passing such a picture is what brings up the unlocked machine after collecting.
    std::string levelButtonPicture(int level) const {
        return std::string(SLOTS_CONTENT_DIR) + "/levels/level" + std::to_string(level) +
               "/gfx/HDR/level_button.png";
    }

    screens::ScreenHarness screen;
    std::vector<std::string> calls;
    std::vector<CoinAnimationRequest> coinFlights;
};

TEST_F(LevelUpTest, CollectingTheRewardSendsTheCoinsOnceAndLeavesWithFinish) {
    RefPtr<LevelUpAnimation> celebration = show(5000, 250, "", false);
    ASSERT_TRUE(celebration);
    screen.seconds(1.5f);
    screen.screenshot("levelup_reward_offer");
    // The offer must be on show before the taps, because what a tap does depends on the state.
    EXPECT_EQ(celebration->getState(), LevelUpAnimation::STATE_REWARD_OFFER);

    // A tap anywhere, then the collect button and the blanket again while the coins fly.
    tapBlanket();
    tapOn(*celebration, "btnCollect");
    tapBlanket();
    EXPECT_EQ(calls, std::vector<std::string>{"collect"}) << "the reward is collected once";
    ASSERT_EQ(coinFlights.size(), 1u);
    EXPECT_EQ(coinFlights[0].coinImageName, "consecutiveDay_coin.png");
    EXPECT_EQ(coinFlights[0].coinCount, 0);
    const engine::Vec2 icon = centreOf(*celebration, "coinsIcon");
    // The coins start close to the icon in the celebration, with 60 units of leeway on either
    // axis.
    EXPECT_NEAR(coinFlights[0].startPoint.x, icon.x, 60.0f);
    EXPECT_NEAR(coinFlights[0].startPoint.y, icon.y, 60.0f);
    EXPECT_EQ(celebration->getState(), LevelUpAnimation::STATE_COLLECTING);

    // By now the coins have flown and the layer is leaving, but it is still in the scene; finish
    // waits for the end of the leaving animation.
    screen.seconds(0.85f);
    EXPECT_EQ(celebration->getState(), LevelUpAnimation::STATE_LEAVING);
    EXPECT_NE(celebration->getParent(), nullptr);
    screen.seconds(1.0f);  // "disappear" at half speed
    EXPECT_EQ(calls, (std::vector<std::string>{"collect", "finish"}));
    EXPECT_EQ(celebration->getParent(), nullptr);
}

TEST_F(LevelUpTest, TheUnlockedMachinesPlayButtonEndsWithPlayInsteadOfFinish) {
    RefPtr<LevelUpAnimation> celebration = show(1200, 100, levelButtonPicture(2), true);
    ASSERT_TRUE(celebration);
    screen.seconds(1.5f);
    // The play button sits where the collect button is; until the machine shows, a tap there
    // collects.
    tapOn(*celebration, "btnPlay");
    EXPECT_EQ(calls, std::vector<std::string>{"collect"});
    screen.seconds(0.9f);
    // With a machine picture, collecting leads to this state instead of straight to leaving.
    EXPECT_EQ(celebration->getState(), LevelUpAnimation::STATE_GAME_UNLOCKED);
    screen.seconds(1.0f);
    screen.screenshot("levelup_game_unlocked");

    // The first tap chooses play. The second one and the tap on the blanket arrive while the
    // celebration is on its way out and must add no call.
    tapOn(*celebration, "btnPlay");
    tapOn(*celebration, "btnPlay");
    tapBlanket();
    EXPECT_EQ(calls, (std::vector<std::string>{"collect", "play"}));
    screen.seconds(1.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"collect", "play"})) << "never both play and finish";
    EXPECT_EQ(celebration->getParent(), nullptr);
}

TEST_F(LevelUpTest, WithoutPlayTheUnlockedMachineLeavesByATapWithFinish) {
    RefPtr<LevelUpAnimation> celebration = show(1200, 100, levelButtonPicture(1), false);
    ASSERT_TRUE(celebration);
    // Without the right to play, the button is not in the layout at all, so a tap anywhere is the
    // way out.
    EXPECT_EQ(celebration->getRoot()->getDescendantByName("btnPlay"), nullptr);
    tapBlanket();
    screen.seconds(0.9f);
    EXPECT_EQ(celebration->getState(), LevelUpAnimation::STATE_GAME_UNLOCKED);
    // The same tap that collected before now closes the celebration, because the state has moved
    // on.
    tapBlanket();
    screen.seconds(1.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"collect", "finish"}));
    EXPECT_EQ(celebration->getParent(), nullptr);
}

TEST_F(LevelUpTest, WithoutCreditsTheMaximumBetTakesTheMessageLine) {
    // The -1 stands for no credits, so the reward nodes must be gone and the bet of 500 takes
    // their place.
    RefPtr<LevelUpAnimation> celebration = show(-1, 500, "", false);
    ASSERT_TRUE(celebration);
    engine::Node* root = celebration->getRoot();
    EXPECT_EQ(root->getDescendantByName("btnCollect"), nullptr);
    EXPECT_EQ(root->getDescendantByName("txtBonusCreditsValue"), nullptr);
    EXPECT_EQ(root->getDescendantByName("coinsIcon"), nullptr);
    // The bet panel is moved to the height of the message background, filling the line that the
    // missing reward leaves free.
    EXPECT_FLOAT_EQ(root->getChildByName("pnlMaxBet")->getPositionY(),
                    root->getChildByName("message_bg")->getPositionY());
    tapBlanket();
    // Collect is reported even though there is nothing to fly, so the owner cannot take this call
    // as proof that credits were shown.
    EXPECT_EQ(calls, std::vector<std::string>{"collect"});
    EXPECT_TRUE(coinFlights.empty()) << "no coins to fly";
    screen.seconds(1.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"collect", "finish"}));
}

TEST_F(LevelUpTest, TheShareOfferSharesAndLeaves) {
    // With neither credits nor a maximum bet, the celebration starts directly with the share
    // offer.
    RefPtr<LevelUpAnimation> celebration = show(-1, -1, "", false);
    ASSERT_TRUE(celebration);
    EXPECT_EQ(celebration->getState(), LevelUpAnimation::STATE_SHARE_OFFER);
    EXPECT_EQ(celebration->getRoot()->getDescendantByName("btnCollect"), nullptr);
    tapOn(*celebration, "btnShare");
    // A second tap on the button while the celebration leaves must not share again.
    tapOn(*celebration, "btnShare");
    EXPECT_EQ(calls, std::vector<std::string>{"share"});
    screen.seconds(1.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"share", "finish"}));
}

// The player's progress pays the level-up when the stars go up; the celebration shows that
// reward and hands over once, after which the reward on show is cleared. However the player
// taps, the coins arrive once.
TEST_F(LevelUpTest, TheLevelUpRewardIsPaidExactlyOnce) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("levelup-reward-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The progress is stored in a temporary folder, so the test begins with a new player and
    // leaves no saved data behind.
    engine::KeyValueStore store((folder / "UserDefault.json").string());
    GameSettingsManager settings(std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json");
    PlayerProgressManager progress(settings,
                                   std::make_shared<UserDefaultsDataStorageManager>(store), true,
                                   &screen.director().getEventDispatcher());
    const long long before = progress.getCurrentCredits();
    // Adding the full limit for the current star is enough to gain the next one, whatever part of
    // it was already there.
    progress.addXp(settings.getXpLimitForStar(progress.getCurrentStars()));
    const auto [reward, maxBet] = progress.getLevelUpReward();
    ASSERT_GT(reward, 0);
    // The credits are paid here, before any celebration exists. What follows only presents them.
    EXPECT_EQ(progress.getCurrentCredits(), before + reward);

    int finished = 0;
    // Share and play are left empty because this celebration offers neither. The other callbacks
    // refer to locals of the test, so they must have run before it ends.
    RefPtr<LevelUpAnimation> celebration = LevelUpAnimation::create(
        progress.getCurrentStars(), static_cast<int>(reward), static_cast<int>(maxBet), "", false,
        nullptr, [&] { calls.push_back("collect"); }, nullptr,
        [&] {
            ++finished;
            // The owner clears the reward when the celebration hands over; until then it can still
            // be read.
            progress.resetLevelUpReward();
        },
        true);
    ASSERT_TRUE(celebration);
    screen.scene().addChild(celebration);
    screen.seconds(1.0f);
    // The taps are spread over the whole course: three at the offer, one while the coins fly, and
    // one after the celebration has gone.
    tapOn(*celebration, "btnCollect");
    tapBlanket();
    tapOn(*celebration, "btnCollect");
    screen.seconds(0.4f);
    tapBlanket();
    screen.seconds(2.0f);
    tapBlanket();
    EXPECT_EQ(calls, std::vector<std::string>{"collect"});
    EXPECT_EQ(coinFlights.size(), 1u);
    EXPECT_EQ(finished, 1);
    // The balance is the same as right after the XP was added, so collecting did not pay a second
    // time.
    EXPECT_EQ(progress.getCurrentCredits(), before + reward) << "nothing paid twice";
    EXPECT_EQ(progress.getLevelUpReward().first, 0);
    std::filesystem::remove_all(folder);
}

TEST_F(LevelUpTest, AnInactiveCelebrationStaysStill) {
    // Credits of 0 still open the reward offer; it is -1 that leaves the reward out. The last
    // argument makes the celebration inactive.
    RefPtr<LevelUpAnimation> celebration =
        LevelUpAnimation::create(1, 0, 0, "", false, nullptr, nullptr, nullptr, nullptr, false);
    ASSERT_TRUE(celebration);
    screen.scene().addChild(celebration);
    screen.seconds(1.0f);
    EXPECT_FALSE(celebration->getTimeline()->isPlaying());
    EXPECT_EQ(celebration->getState(), LevelUpAnimation::STATE_REWARD_OFFER);
    tapBlanket();  // empty callbacks are skipped
    screen.seconds(2.0f);
    // Even with its timeline at rest at the start, a tap takes the celebration through to its
    // removal.
    EXPECT_EQ(celebration->getParent(), nullptr);
}

}  // namespace
