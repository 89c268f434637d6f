/*
 * Sends a running game to the background and back through its platform view, and checks that
 * nothing is lost on the way. One test records the events posted by each switch; the other two
 * leave in the middle of a winning spin and of a big win celebration. Those two compare the
 * credits in memory with the ones on disk, then ask for frames while the game is away to show that
 * it stands still. Each first searches for a seed with a suitable first spin, using a separate
 * harness that is gone before the tested game starts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/PlatformView.h"
#include "engine/storage/KeyValueStore.h"
#include "game/app/AppLifecycle.h"
#include "game/events/CustomEvents.h"
#include "game/hud/BigWinAnimation.h"
#include "game/sound/SoundsHandler.h"
#include "tests/scene/SceneHarness.h"

namespace {

// Values of getGridStatus() for reels that are turning and reels that have come to rest.
constexpr int kSpinning = 0;
constexpr int kStopped = 2;

::testing::Environment* const kWritable =
    ::testing::AddGlobalTestEnvironment(new WritableFolderEnvironment);

// The credits as a fresh process would read them from the disk.
std::string storedCredits() {
    // SLOTS_WRITABLE_PATH has to be set by now, because getenv otherwise gives null, from which no
    // string can be built.
    const std::string path =
        std::string(std::getenv("SLOTS_WRITABLE_PATH")) + "/" + engine::KeyValueStore::FILE_NAME;
    // A new store is opened on the file at each call, so the answer comes from what was written
    // and not from values the running game holds.
    engine::KeyValueStore disk(path);
    return disk.getStringForKey(PlayerProgressManager::CREDITS_KEY, "");
}

// The states follow the order of getMusicSounds(), so two results compare equal only if the same
// number of sounds is listed with the same states in the same order.
std::vector<int> musicStates() {
    std::vector<int> states;
    for (const auto& sound : SoundsHandler::getInstance().getMusicSounds()) {
        states.push_back(sound->getState());
    }
    return states;
}

// Looks at the node itself first, then goes depth first through its children and stops at the
// first match.
bool hasBigWin(const engine::Node& node) {
    if (dynamic_cast<const BigWinAnimation*>(&node) != nullptr) {
        return true;
    }
    for (const auto& child : node.getChildren()) {
        if (hasBigWin(*child)) {
            return true;
        }
    }
    return false;
}

// Every lifecycle event, in the order heard.
struct EventLog {
    // The listeners keep this, so the log must stay where it was built. They copy the pointer to
    // the name, which points at the event constant and not into the loop's temporary list.
    explicit EventLog(engine::EventDispatcher& events) {
        for (const std::string* name :
             {&events::ADS_LIMIT_SESSION_ENDED, &events::LOCAL_NOTIFICATION_REGISTER,
              &events::APP_COMES_BACKGROUND, &events::LOCAL_NOTIFICATION_CANCEL,
              &events::APP_COMES_FOREGROUND}) {
            events.addCustomEventListener(
                *name, [this, name](engine::EventCustom&) { heard.push_back(*name); }, 5);
        }
    }
    // Empties the log as it returns it, so each check sees only the events posted since the one
    // before.
    std::vector<std::string> take() { return std::exchange(heard, {}); }
    std::vector<std::string> heard;
};

TEST(BackgroundTest, LeavingAndComingBackPostTheirEventsOnceEachInOrder) {
    SceneHarness game;
    ASSERT_TRUE(game.started);
    EventLog log(game.director().getEventDispatcher());
    engine::PlatformView& view = game.app->getView();
    ASSERT_TRUE(game.app->getLifecycle()->isFreshLaunch());

    view.enterBackground(game.director());
    EXPECT_EQ(log.take(), (std::vector<std::string>{events::ADS_LIMIT_SESSION_ENDED,
                                                    events::LOCAL_NOTIFICATION_REGISTER,
                                                    events::APP_COMES_BACKGROUND}));
    EXPECT_FALSE(game.director().isAnimating()) << "the frame loop stops";
    // The first departure ends the fresh launch, even before the game has come back.
    EXPECT_FALSE(game.app->getLifecycle()->isFreshLaunch());
    view.enterBackground(game.director());
    EXPECT_TRUE(log.take().empty()) << "hidden, then minimised: one absence";

    view.enterForeground(game.director());
    EXPECT_EQ(log.take(), (std::vector<std::string>{events::LOCAL_NOTIFICATION_CANCEL,
                                                    events::APP_COMES_FOREGROUND}));
    EXPECT_TRUE(game.director().isAnimating());
    view.enterForeground(game.director());
    EXPECT_TRUE(log.take().empty()) << "shown while on screen is no return";
}

TEST(BackgroundTest, ASpinRunningWhenTheGameLeavesIsKeptHeldAndFinishedOnReturn) {
    std::uint32_t seed = 0;
    {
        SceneHarness probe;
        // The spin must win, or a lost or doubled payment would not show in the credits. A seed of
        // 0 means that the search found none.
        seed = probe.findSeed([](const SceneHarness::FirstSpin& spin) {
            return spin.outcome.getCurrentSpinWinCredits() > 0 &&
                   !spin.transitions.startedTransition;
        });
    }
    ASSERT_NE(seed, 0u);
    SceneHarness game("level0", seed);
    ASSERT_TRUE(game.started);
    const long long before = game.player().getCurrentCredits();
    const long long bet = game.player().getPlayerCurrentBet();
    game.tapSpin();
    game.frames(20);
    ASSERT_EQ(game.grid().getGridStatus(), kSpinning);
    const long long afterSpin = game.player().getCurrentCredits();
    // The win is booked while the reels still turn. With 1000 credits, a bet of 10 and a win of
    // 25, the balance is already 1015, above the 990 that the bet alone would leave.
    ASSERT_GT(afterSpin, before - bet) << "the seed's spin wins";
    const std::vector<int> playing = musicStates();
    ASSERT_FALSE(playing.empty()) << "the reels' music plays during the spin";

    game.app->getView().enterBackground(game.director());
    EXPECT_EQ(storedCredits(), std::to_string(afterSpin)) << "written at once, win included";
    for (int state : musicStates()) {
        EXPECT_EQ(state, Sound::PAUSED);
    }
    // 600 frames are asked for while the game is away; the director's own counter shows that none
    // of them was run.
    const std::uint64_t frame = game.director().getTotalFrames();
    game.frames(600);
    EXPECT_EQ(game.director().getTotalFrames(), frame) << "ten seconds away hold everything";
    EXPECT_EQ(game.grid().getGridStatus(), kSpinning);

    game.app->getView().enterForeground(game.director());
    EXPECT_EQ(musicStates(), playing) << "the music goes on where it was";
    ASSERT_TRUE(game.runUntil([&] { return game.grid().getGridStatus() == kStopped; }, 10.0f));
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 30.0f));
    // The win was in the balance before the game left, so finishing the spin must add nothing.
    EXPECT_EQ(game.player().getCurrentCredits(), afterSpin) << "no coin lost or paid twice";
}

TEST(BackgroundTest, ABigWinCelebrationShowingWhenTheGameLeavesLosesNoCoin) {
    std::uint32_t seed = 0;
    {
        SceneHarness probe;
        const long long bet = probe.player().getPlayerCurrentBet();
        // level0 celebrates from ten times the bet.
        seed = probe.findSeed([bet](const SceneHarness::FirstSpin& spin) {
            // Asking for more than eleven times the bet stays clear of the limit: at a bet of 100
            // the celebration begins at 1000, and the seed must win at least 1101.
            return spin.outcome.getCurrentSpinWinCredits() > 11 * bet &&
                   !spin.transitions.startedTransition;
        });
    }
    ASSERT_NE(seed, 0u);
    SceneHarness game("level0", seed);
    ASSERT_TRUE(game.started);
    game.tapSpin();
    // Read straight after the tap, before any frame has run. The same number is expected on disk
    // during the absence and again after the celebration.
    const long long credits = game.player().getCurrentCredits();
    ASSERT_TRUE(
        game.runUntil([&] { return hasBigWin(*game.director().getRunningScene()); }, 20.0f));
    // Lets the celebration run for half a second, so that the game leaves in the middle of it.
    game.frames(30);

    game.app->getView().enterBackground(game.director());
    EXPECT_EQ(storedCredits(), std::to_string(credits));
    game.frames(600);
    EXPECT_TRUE(hasBigWin(*game.director().getRunningScene())) << "held, not skipped";

    game.app->getView().enterForeground(game.director());
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 60.0f));
    EXPECT_FALSE(hasBigWin(*game.director().getRunningScene()));
    EXPECT_EQ(game.player().getCurrentCredits(), credits);
    EXPECT_EQ(storedCredits(), std::to_string(credits));
}

}  // namespace
