/*
 * Follows a trigger from the grid to the mode change. TriggerDetector looks for trigger tiles,
 * reports them to the outcome storage and lists the transitions; the test passes these to
 * GameModeManager::updateGameMode, which counts free spins, starts and ends modes, keeps later
 * transitions waiting and announces changes through the dispatcher. One update stands for the end
 * of one spin or bonus game. The detector does not follow the mode by itself and must be given the
 * triggers and winlines of the mode to be tested. TensionDetector is checked on the same level at
 * the end.
 */
#include <gtest/gtest.h>

#include "engine/events/EventDispatcher.h"
#include "game/events/CustomEvents.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/TriggerDetector.h"
#include "tests/slot/SlotTestSupport.h"

using slottest::RecordingOutcomeStorage;
using slottest::TestLevel;

namespace {

const std::vector<std::string> kFiller = {"X", "X", "X", "X", "X"};

// Joins detector, mode manager and listeners around one level. Both event kinds are recorded, so
// tests can check not just the state but also how often a change was announced.
class TriggersAndModes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(level.loaded) << level.errors;
        // The listeners must be in place before setLevelData, because entering the level already
        // sends the first mode event.
        dispatcher.addCustomEventListener(
            events::GAME_MODE_CHANGED_EVENT,
            [this](engine::EventCustom& e) {
                // The event carries just a pointer, so the mode is copied out while the listener
                // runs.
                modeEvents.push_back(*static_cast<GameMode*>(e.getUserData()));
            },
            1);
        dispatcher.addCustomEventListener(
            events::UPDATE_FREE_SPIN_COUNT,
            [this](engine::EventCustom& e) {
                EXPECT_EQ(e.getUserData(), &modes);
                ++countEvents;
            },
            1);
        modes.setLevelData(&level.data());
        // The detector stays on Default's triggers until a test hands it others, even when the
        // manager has moved to another mode.
        detector.setTriggers(&level.data().triggers.at(GameMode::Default));
        detector.setWinlines(level.data().winlines.at(GameMode::Default).get());
    }

    std::vector<TriggerTransition> detect(const std::vector<std::vector<std::string>>& rows) {
        detector.detectTriggers(level.grid(rows));
        return detector.getTriggerTransitions();
    }
    std::vector<TriggerTransition> threeScatters() {
        return detect({{"SC", "X", "SC", "X", "SC"}, kFiller, kFiller});
    }

    TestLevel level = TestLevel::fromFixture("modes.json");
    engine::EventDispatcher dispatcher;
    GameModeManager modes{dispatcher};
    RecordingOutcomeStorage outcome;
    TriggerDetector detector{outcome};
    std::vector<GameMode> modeEvents;
    int countEvents = 0;
};

TEST_F(TriggersAndModes, EnteringALevelStartsInDefaultWithOneModeEvent) {
    EXPECT_EQ(modeEvents, std::vector<GameMode>{GameMode::Default});
    EXPECT_EQ(modes.getCurrentGameMode(), GameMode::Default);
    EXPECT_EQ(modes.getCurrentRowCountPerReel()->size(), 5u);
    EXPECT_EQ(modes.getCurrentTiles(), &level.data().tiles.at(GameMode::Default));
    // A tile id of -1 marks that no transition is running.
    EXPECT_EQ(modes.getCurrentTriggerTransition().tileId, -1);
    EXPECT_EQ(modes.getFreeSpinsLeft(), 0);
}

TEST_F(TriggersAndModes, ThreeScattersStartExactlyTenFreeSpins) {
    auto fired = threeScatters();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].targetMode, GameMode::FreeSpin);
    EXPECT_EQ(fired[0].tileId, 2);
    EXPECT_EQ(fired[0].actionProperties->freeSpinCount, 10) << "from the target mode";
    ASSERT_EQ(outcome.triggers.size(), 1u);
    EXPECT_EQ(outcome.triggers[0].positions.size(), 3u);
    // Scatter triggers belong to no winline and report -1; compare the winline trigger further
    // down, which reports its line.
    EXPECT_EQ(outcome.triggers[0].winlineId, -1);

    UpdatedTransitions update = modes.updateGameMode(fired);
    ASSERT_NE(update.startedTransition, nullptr);
    EXPECT_EQ(update.endedTransition, nullptr);
    EXPECT_EQ(modes.getCurrentGameMode(), GameMode::FreeSpin);
    // The update that starts the round does not spend a spin, so the full ten are left.
    EXPECT_EQ(modes.getFreeSpinsLeft(), 10);
    EXPECT_EQ(modes.getCurrentRowCountPerReel()->front(), 4) << "free spins have four rows";
    EXPECT_EQ(modeEvents.back(), GameMode::FreeSpin);

    int freeSpinsPlayed = 0;
    // Each empty update stands for one free spin without a trigger. The tenth brings the count
    // from 1 to 0 and ends the round in the same call, so `update` holds the ended transition
    // after the loop.
    while (modes.getCurrentGameMode() == GameMode::FreeSpin) {
        ++freeSpinsPlayed;
        update = modes.updateGameMode({});
        // Stops the loop if the round fails to end.
        ASSERT_LE(freeSpinsPlayed, 10);
    }
    EXPECT_EQ(freeSpinsPlayed, 10);
    ASSERT_NE(update.endedTransition, nullptr);
    EXPECT_EQ(update.endedTransition->targetMode, GameMode::FreeSpin);
    EXPECT_EQ(update.endedTransition->tileId, 2);
    EXPECT_EQ(modes.getCurrentGameMode(), GameMode::Default);
    // One update started the round and ten played it. Entering the level sends no count event,
    // otherwise this would be 12.
    EXPECT_EQ(countEvents, 11) << "the free-spin count event follows every update";
}

TEST_F(TriggersAndModes, RetriggerDuringFreeSpinsOnlyAddsSpins) {
    modes.updateGameMode(threeScatters());
    while (modes.getFreeSpinsLeft() > 3) {
        modes.updateGameMode({});
    }
    // The free spin mode has its own trigger rules and four rows, so detector and grid are both
    // switched before the retrigger is tested.
    detector.setTriggers(&level.data().triggers.at(GameMode::FreeSpin));
    detector.setWinlines(level.data().winlines.at(GameMode::FreeSpin).get());
    detector.detectTriggers(
        level.grid({{"SC", "SC", "SC", "X", "X"}, kFiller, kFiller, kFiller}, GameMode::FreeSpin));
    const std::size_t stackModeEvents = modeEvents.size();
    UpdatedTransitions update = modes.updateGameMode(detector.getTriggerTransitions());
    EXPECT_EQ(update.startedTransition, nullptr);
    EXPECT_EQ(update.endedTransition, nullptr);
    // The spin that retriggers is itself a free spin: three left, five added, one used makes
    // seven.
    EXPECT_EQ(modes.getFreeSpinsLeft(), 3 + 5 - 1);
    EXPECT_EQ(modeEvents.size(), stackModeEvents) << "no mode change";
}

TEST_F(TriggersAndModes, SmallerPriorityStartsFirstAndTheOtherWaits) {
    // One BN and three SC, the third of them in the second row, fire two triggers on one grid.
    auto fired = detect({{"BN", "X", "SC", "X", "SC"}, {"SC", "X", "X", "X", "X"}, kFiller});
    ASSERT_EQ(fired.size(), 2u);
    // The transition to start first, with the smallest number, stands at the end of the list.
    EXPECT_EQ(fired[0].priority, 2) << "sorted highest number first";
    EXPECT_EQ(fired[1].priority, 1);

    UpdatedTransitions first = modes.updateGameMode(fired);
    ASSERT_NE(first.startedTransition, nullptr);
    EXPECT_EQ(first.startedTransition->targetMode, GameMode::BonusGame);
    EXPECT_EQ(modes.getBonusGameName(), "PickAnObject");
    EXPECT_TRUE(modes.isFreeSpinModePending());
    EXPECT_TRUE(modes.isThereAnyPendingTransitions());

    // With no new triggers, a single call both ends the bonus game and starts the waiting free
    // spins, so both pointers are set.
    UpdatedTransitions second = modes.updateGameMode({});  // after the bonus game
    ASSERT_NE(second.endedTransition, nullptr);
    EXPECT_EQ(second.endedTransition->targetMode, GameMode::BonusGame);
    ASSERT_NE(second.startedTransition, nullptr);
    EXPECT_EQ(second.startedTransition->targetMode, GameMode::FreeSpin);
    EXPECT_EQ(modes.getCurrentGameMode(), GameMode::FreeSpin);
    // The waiting round begins with its full count; the update that ended the bonus game took
    // nothing from it.
    EXPECT_EQ(modes.getFreeSpinsLeft(), 10);
    EXPECT_FALSE(modes.isThereAnyPendingTransitions());
}

TEST_F(TriggersAndModes, BonusDuringFreeSpinsReturnsToThemWithoutUsingASpin) {
    modes.updateGameMode(threeScatters());
    modes.updateGameMode({});
    ASSERT_EQ(modes.getFreeSpinsLeft(), 9);
    // The spin that hits the bonus is itself a free spin and counts.
    std::vector<TriggerTransition> bonus = detect({{"BN", "X", "X", "X", "X"}, kFiller, kFiller});
    ASSERT_EQ(bonus.size(), 1u);
    modes.updateGameMode(bonus);
    EXPECT_EQ(modes.getCurrentGameMode(), GameMode::BonusGame);
    // The spin that hit the bonus used one of the nine. Ending the bonus game uses none, so the
    // count is still eight afterwards.
    EXPECT_EQ(modes.getFreeSpinsLeft(), 8);
    UpdatedTransitions after = modes.updateGameMode({});
    // Going back to the interrupted round is not a new start, though a mode event is sent for it.
    EXPECT_EQ(after.startedTransition, nullptr);
    EXPECT_EQ(modes.getCurrentGameMode(), GameMode::FreeSpin);
    EXPECT_EQ(modes.getFreeSpinsLeft(), 8);
    EXPECT_EQ(modeEvents.back(), GameMode::FreeSpin);
}

TEST_F(TriggersAndModes, FreeSpinRoundWithoutSpinsEndsAtTheNextUpdate) {
    // The null pointer stands where the free spin count would be found, so the round starts with
    // no spins. The mode is still entered and lasts until the next update, which must end it
    // without counting below zero.
    TriggerTransition empty{9, 1, GameMode::FreeSpin, nullptr, TransitionType::Direct, {}};
    modes.updateGameMode({empty});
    ASSERT_EQ(modes.getCurrentGameMode(), GameMode::FreeSpin);
    UpdatedTransitions update = modes.updateGameMode({});
    EXPECT_NE(update.endedTransition, nullptr);
    EXPECT_EQ(modes.getCurrentGameMode(), GameMode::Default);
    EXPECT_EQ(modes.getFreeSpinsLeft(), 0);
}

TEST_F(TriggersAndModes, SetFreeSpinsLeftAnnouncesTheNewCount) {
    const int before = countEvents;
    modes.setFreeSpinsLeft(12);
    EXPECT_EQ(modes.getFreeSpinsLeft(), 12);
    EXPECT_EQ(countEvents, before + 1);
}

TEST_F(TriggersAndModes, ResetKeepsPendingTransitions) {
    auto fired = detect({{"BN", "X", "SC", "X", "SC"}, {"SC", "X", "X", "X", "X"}, kFiller});
    modes.updateGameMode(fired);
    modes.reset();
    EXPECT_EQ(modes.getCurrentGameMode(), GameMode::Default);
    // Reset drops the level's tiles, yet the free spins that were waiting behind the bonus game
    // stay pending.
    EXPECT_EQ(modes.getCurrentTiles(), nullptr);
    EXPECT_TRUE(modes.isFreeSpinModePending());
}

TEST_F(TriggersAndModes, WinlineTriggerUsesWildsAndReportsItsLine) {
    auto fired = detect({kFiller, {"LN", "WILD", "LN", "LN", "X"}, kFiller});
    ASSERT_EQ(fired.size(), 1u);
    // Eight, not the ten of the scatter trigger, which shows that the line rule fired.
    EXPECT_EQ(fired[0].actionProperties->freeSpinCount, 8);
    EXPECT_EQ(outcome.triggers[0].winlineId, 0);
    // LN, WILD, LN, LN: the wild counts as a match and its cell is reported too.
    EXPECT_EQ(outcome.triggers[0].positions.size(), 4u);
}

TEST_F(TriggersAndModes, NothingFiredReportsNothing) {
    // Two SC are one short of the three needed. The outcome storage must then not be called at
    // all, not even with an empty list.
    EXPECT_TRUE(detect({kFiller, {"SC", "SC", "X", "X", "X"}, kFiller}).empty());
    EXPECT_TRUE(outcome.calls.empty());
}

TEST_F(TriggersAndModes, TriggerTileOnReelIsFoundForTheReelStopSound) {
    const SlotGrid grid =
        level.grid({{"X", "SC", "X", "X", "X"}, kFiller, {"X", "X", "X", "X", "BN"}});
    EXPECT_FALSE(detector.gridHasTriggerTileOnReel(grid, 0));
    // A single SC is enough here although it would fire nothing by itself: the question is whether
    // the reel shows a trigger tile, not whether a trigger is complete.
    EXPECT_TRUE(detector.gridHasTriggerTileOnReel(grid, 1));
    EXPECT_TRUE(detector.gridHasTriggerTileOnReel(grid, 4));
}

// `expectedReel` is the first reel to be spun with tension, or -1 for none.
struct TensionCase {
    std::vector<std::string> topRow;
    std::vector<std::string> middleRow;
    int expectedReel;
};

class Tension : public TriggersAndModes, public ::testing::WithParamInterface<TensionCase> {};

TEST_P(Tension, StartsOneReelAfterTheCellThatLeftATriggerOneShort) {
    TensionDetector tension;
    tension.setTriggers(&level.data().triggers.at(GameMode::Default));
    tension.setWinlines(level.data().winlines.at(GameMode::Default).get());
    // Without this call the detector answers -1 for any grid, as the last test shows.
    tension.setTensionSequenceEnabled(true);
    tension.detectTension(level.grid({GetParam().topRow, GetParam().middleRow, kFiller}));
    EXPECT_EQ(tension.getReelPosition(), GetParam().expectedReel);
}

// With three SC needed, the second one on reel 2 leaves the trigger one short, so tension starts
// on reel 3. When the second one falls on reel 4, no reel is left to wait for and the result is
// -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tension,
    ::testing::Values(
        TensionCase{{"SC", "X", "SC", "X", "X"}, kFiller, 3},
        TensionCase{
            {"SC", "X", "X", "X", "SC"}, kFiller, -1},  // the second one is on the last reel
        TensionCase{{"SC", "X", "X", "X", "X"}, kFiller, -1},
        TensionCase{{"SC", "SC", "X", "X", "X"}, {"X", "X", "X", "X", "X"}, 2},
        // The winline rule needs four: three in a row leave it one short from reel 3 on.
        TensionCase{kFiller, {"LN", "LN", "LN", "X", "X"}, 3},
        // Both qualify: the earlier reel wins.
        TensionCase{{"SC", "SC", "X", "X", "X"}, {"LN", "LN", "LN", "X", "X"}, 2}));

TEST_F(TriggersAndModes, TensionIsOffUnlessTheSequenceIsEnabled) {
    TensionDetector tension;
    tension.setTriggers(&level.data().triggers.at(GameMode::Default));
    // The same grid as the first table case, which gives reel 3 when the sequence is enabled.
    tension.detectTension(level.grid({{"SC", "X", "SC", "X", "X"}, kFiller, kFiller}));
    EXPECT_EQ(tension.getReelPosition(), -1);
}

}  // namespace
