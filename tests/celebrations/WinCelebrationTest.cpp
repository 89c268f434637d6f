// Big, mega and top wins counting up phase by phase, skipped by taps; five of a kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "game/app/TextUtils.h"
#include "game/hud/BigWinAnimation.h"
#include "game/hud/FiveOfAKindAnimation.h"
#include "game/sound/SoundsHandler.h"
#include "tests/screens/ScreenHarness.h"

namespace {

using engine::RefPtr;

// Something under the celebration that counts every touch reaching it.
struct TouchesBelow {
    // The listener keeps a pointer to this object, so it must stay where it was built for as long
    // as touches are sent.
    explicit TouchesBelow(engine::Director& director) {
        engine::TouchListener listener;
        listener.onTouchBegan = [this](engine::Touch&, engine::EventTouch&) {
            ++count;
            // Returning true claims the touch, as a button under the celebration would.
            return true;
        };
        director.getEventDispatcher().addTouchListener(listener, 0);
    }
    int count = 0;
};

// One celebration and its expected course. The zeros choose the kind, and the times are counted on
// the celebration's own clock: {5, 15} means that the mega phase starts at 5 s and the closing at
// 15 s.
struct PhaseCase {
    const char* name;
    int win;
    int megaAmount;  // 0: a big win
    int topAmount;   // 0: no top tier
    // Seconds from the start at which each phase after the first begins, then the closing.
    std::vector<float> changes;
};

// The top amount is tested first, because a top win also has a mega amount. The big amount is not
// part of a case and is taken as half the mega amount, so 400000 gives 200000. The pointer must
// stay valid until the celebration has handed over.
RefPtr<BigWinAnimation> makeCelebration(const PhaseCase& c, int* done) {
    auto onDone = [done] { ++*done; };
    if (c.topAmount) {
        return TovaluneWinAnimation::create(c.win, c.megaAmount / 2, c.megaAmount, c.topAmount,
                                            onDone, false);
    }
    if (c.megaAmount) {
        return MegaWinAnimation::create(c.win, c.megaAmount / 2, c.megaAmount, onDone, false);
    }
    return BigWinAnimation::create(c.win, onDone, false);
}

class WinCelebrationTest : public ::testing::TestWithParam<PhaseCase> {};

// Each phase reaches its amount at its end time whatever the amount; the closing animation
// then plays to its "last_frame" event, which hands over once and removes the layer.
TEST_P(WinCelebrationTest, EachPhaseReachesItsAmountAtItsEndTime) {
    const PhaseCase& c = GetParam();
    screens::ScreenHarness screen;
    int done = 0;
    RefPtr<BigWinAnimation> celebration = makeCelebration(c, &done);
    ASSERT_TRUE(celebration);
    screen.scene().addChild(celebration);

    // The amounts on which the later phases start. Phase 0 starts from nothing and has no entry,
    // so phase n is found at n - 1: in the top case, phase 1 starts on 400000 and phase 2 on
    // 900000.
    const std::vector<int> amounts = c.topAmount    ? std::vector<int>{c.megaAmount, c.topAmount}
                                     : c.megaAmount ? std::vector<int>{c.megaAmount}
                                                    : std::vector<int>{};
    std::vector<float> changes;
    int lastPhase = 0;
    bool closing = false;
    float time = 0.0f;
    // The longest case closes at 35 s, so the limit of 40 s ends the loop if a celebration gets
    // stuck.
    while (time < 40.0f && celebration->getState() == BigWinAnimation::State::Counting) {
        // One frame at a time, so that the amount is read on the very frame in which a phase
        // changes.
        screen.steps(1);
        time += screens::ScreenHarness::FRAME;
        if (celebration->getPhase() != lastPhase) {
            lastPhase = celebration->getPhase();
            changes.push_back(celebration->getElapsed());
            EXPECT_EQ(celebration->getShownAmount(),
                      amounts[static_cast<std::size_t>(lastPhase - 1)])
                << "phase " << lastPhase << " starts on the tier amount";
        }
        // Closing is a state and not a further phase, so its time is noted separately as the last
        // change.
        if (celebration->getState() == BigWinAnimation::State::Closing) {
            closing = true;
            changes.push_back(celebration->getElapsed());
        }
        EXPECT_LE(celebration->getShownAmount(), c.win);
    }
    // Tells a celebration that closed from one that ran into the time limit.
    ASSERT_TRUE(closing) << c.name;
    // The counts must agree before the times are compared, since the loop reads both lists with
    // one index.
    ASSERT_EQ(changes.size(), c.changes.size()) << c.name;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // The tick is 0.09 s: a phase ends within one tick of its time.
        EXPECT_NEAR(changes[i], c.changes[i], 0.1f) << c.name << " change " << i;
    }
    // The counter ends on the exact win, not on the last step the count happened to reach.
    EXPECT_EQ(celebration->getCounterText(), TextUtils::formatWithCommas(c.win, -1));
    EXPECT_EQ(done, 0) << "not before the closing animation has played";
    screen.seconds(1.0f);  // frames 190 to 240
    EXPECT_EQ(done, 1);
    EXPECT_EQ(celebration->getParent(), nullptr);
    // Another second gives a second hand-over the chance to show itself.
    screen.seconds(1.0f);
    EXPECT_EQ(done, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Tiers, WinCelebrationTest,
    ::testing::Values(PhaseCase{"big", 1000000, 0, 0, {5.0f}},
                      PhaseCase{"mega", 1000000, 300000, 0, {5.0f, 15.0f}},
                      PhaseCase{"top", 2500000, 400000, 900000, {5.0f, 15.0f, 35.0f}},
                      // A tiny win still takes its full time; ints do not round it away.
                      PhaseCase{"mega of a few coins", 7, 3, 0, {5.0f, 15.0f}}),
    [](const auto& info) {
        // Test names may not contain spaces, so "mega of a few coins" becomes
        // "mega_of_a_few_coins".
        std::string name = info.param.name;
        for (char& ch : name) {
            if (ch == ' ')
                ch = '_';
        }
        return name;
    });

TEST(WinCelebration, ABigWinOfNothingClosesOnItsFirstTick) {
    screens::ScreenHarness screen;
    int done = 0;
    RefPtr<BigWinAnimation> celebration = BigWinAnimation::create(
        0, [&] { ++done; }, false);
    ASSERT_TRUE(celebration);
    screen.scene().addChild(celebration);
    // The celebration ticks every 0.09 s, so this wait has room for a single tick.
    screen.seconds(0.1f);
    EXPECT_EQ(celebration->getState(), BigWinAnimation::State::Closing);
    screen.seconds(1.0f);
    EXPECT_EQ(done, 1);
}

// Three taps take a top win through its tiers to the closing, the fourth finishes it; no tap
// reaches what lies below.
TEST(WinCelebration, TapsSkipThroughTheTiersOfATopWin) {
    screens::ScreenHarness screen;
    TouchesBelow below(screen.director());
    int done = 0;
    RefPtr<BigWinAnimation> celebration = TovaluneWinAnimation::create(
        5000000, 100000, 1200000, 3000000, [&] { ++done; }, false);
    ASSERT_TRUE(celebration);
    screen.scene().addChild(celebration);
    screen.seconds(1.0f);
    const int shownBefore = celebration->getShownAmount();
    // After one second the count lies between nothing and the mega amount, so the first tap falls
    // in the first phase.
    EXPECT_GT(shownBefore, 0);
    EXPECT_LT(shownBefore, 1200000);
    screen.screenshot("celebration_top_win_counting");

    screen.tap(1024, 576);
    EXPECT_EQ(celebration->getPhase(), 1);
    // The tap does not just change the amount, it also moves the clock to the end of the phase,
    // exactly 5 s.
    EXPECT_FLOAT_EQ(celebration->getElapsed(), 5.0f);
    EXPECT_EQ(celebration->getCounterText(), "1,200,000");
    screen.seconds(2.0f);
    screen.screenshot("celebration_top_win_mega_phase");
    // Time runs on from the 5 s that the tap set, so skipping a phase does not shorten the one
    // after it.
    EXPECT_NEAR(celebration->getElapsed(), 7.0f, 0.1f) << "the mega phase still ends at 15 s";

    screen.tap(300, 900);
    EXPECT_EQ(celebration->getPhase(), 2);
    // The second tap jumps from about 7 s to 15 s, where the top phase begins on its amount of
    // 3000000.
    EXPECT_FLOAT_EQ(celebration->getElapsed(), 15.0f);
    EXPECT_EQ(celebration->getShownAmount(), 3000000);
    screen.seconds(2.5f);  // the fireworks of both transitions
    screen.screenshot("celebration_top_win_top_phase");

    screen.tap(1900, 100);
    // In the last phase a tap has no further tier to go to, so it shows the full win and starts
    // the closing, which has yet to play before the hand-over.
    EXPECT_EQ(celebration->getState(), BigWinAnimation::State::Closing);
    EXPECT_EQ(celebration->getCounterText(), "5,000,000");
    EXPECT_EQ(done, 0);
    screen.steps(5);
    screen.tap(1024, 576);
    screen.steps(1);
    EXPECT_EQ(done, 1) << "a tap during the closing finishes at once";
    EXPECT_EQ(celebration->getParent(), nullptr);
    screen.seconds(1.0f);
    EXPECT_EQ(done, 1) << "the closing's last frame does not hand over a second time";
    // Four taps at different places were all swallowed, including the one that ended the
    // celebration.
    EXPECT_EQ(below.count, 0);
    screen.tap(1024, 576);
    EXPECT_EQ(below.count, 1) << "once it is gone the screen below hears taps again";
}

TEST(WinCelebration, ATapInTheBigPhaseOfAMegaWinJumpsToTheMegaAmount) {
    screens::ScreenHarness screen;
    int done = 0;
    RefPtr<BigWinAnimation> celebration = MegaWinAnimation::create(
        800000, 50000, 200000, [&] { ++done; }, false);
    ASSERT_TRUE(celebration);
    screen.scene().addChild(celebration);
    screen.seconds(0.5f);
    screen.tap(1024, 576);
    // The tap stops at the mega amount of 200000 and does not go straight to the win of 800000.
    EXPECT_EQ(celebration->getShownAmount(), 200000);
    EXPECT_FLOAT_EQ(celebration->getElapsed(), 5.0f);
    float closedAt = 0.0f;
    // At most 1200 frames are stepped. If the celebration never closed, closedAt would stay 0 and
    // fail the check below instead of hanging the test.
    for (int frame = 0; frame < 60 * 20; ++frame) {
        screen.steps(1);
        if (celebration->getState() != BigWinAnimation::State::Counting) {
            closedAt = celebration->getElapsed();
            break;
        }
    }
    // The mega phase still runs its full ten seconds, from the 5 s set by the tap to 15 s.
    EXPECT_NEAR(closedAt, 15.0f, 0.1f);
    screen.seconds(1.0f);
    EXPECT_EQ(done, 1);
}

TEST(WinCelebration, FiveOfAKindSwallowsTapsAndHandsOverAtTheEndOfItsTimeline) {
    screens::ScreenHarness screen;
    TouchesBelow below(screen.director());
    int done = 0;
    RefPtr<FiveOfAKindAnimation> celebration = FiveOfAKindAnimation::create([&] { ++done; }, false);
    ASSERT_TRUE(celebration);
    screen.scene().addChild(celebration);
    screen.seconds(0.5f);
    screen.screenshot("celebration_five_of_a_kind");
    screen.tap(1024, 576);
    screen.tap(100, 100);
    EXPECT_EQ(done, 0) << "it cannot be skipped";
    EXPECT_EQ(below.count, 0);
    screen.seconds(1.2f);  // 90 frames in all
    EXPECT_EQ(done, 1);
    EXPECT_EQ(celebration->getParent(), nullptr);
}

TEST(WinCelebration, WithoutItsLayoutNoCelebrationIsMade) {
    screens::ScreenHarness screen;
    const std::string content = std::string(SLOTS_SOURCE_DIR) + "/content";
    // Without this search path the layouts cannot be found, and the create functions must then
    // return nothing.
    engine::FileUtils::getInstance().removeSearchPath(content);
    int done = 0;
    // These checks are not fatal, so the search path is put back even if one of them fails.
    EXPECT_FALSE(BigWinAnimation::create(
        10, [&] { ++done; }, false));
    EXPECT_FALSE(MegaWinAnimation::create(
        10, 1, 2, [&] { ++done; }, false));
    EXPECT_FALSE(FiveOfAKindAnimation::create([&] { ++done; }, false));
    // The file utilities are shared by the whole process, and later tests need the path to load
    // their layouts.
    engine::FileUtils::getInstance().addSearchPath(content);
    EXPECT_EQ(done, 0);
}

}  // namespace

namespace {

// Names the effects that are playing by their file name without folder and extension, which lets
// the tests compare them with plain sound names.
std::vector<std::string> playingEffects() {
    std::vector<std::string> names;
    for (const auto& sound : SoundsHandler::getInstance().getSfxSounds()) {
        names.push_back(std::filesystem::path(sound->getSource()).stem().string());
    }
    return names;
}

// Closing with sounds on silences every effect that was playing, the celebration's and any
// other, then plays the finish; with sounds off, other effects are left alone.
TEST(WinCelebration, ClosingWithSoundsSilencesEveryEffectThenPlaysTheFinish) {
    screens::ScreenHarness screen;
    SoundsHandler& sounds = SoundsHandler::getInstance();
    // The sound handler is shared, so effects left over from earlier tests are stopped before the
    // lists are compared.
    sounds.stopAllSfxs(false);
    // A result below zero means that no effect was started, and the checks below would then have
    // nothing to silence.
    ASSERT_GE(sounds.playSfx("fx-win2", true), 0) << "no effect could be played";

    RefPtr<BigWinAnimation> quiet = BigWinAnimation::create(500, nullptr, false);
    ASSERT_TRUE(quiet);
    screen.scene().addChild(quiet);
    // Long enough for the 5 s count and the closing after it, so the quiet celebration is gone
    // before the loud one takes the tap.
    screen.seconds(6.5f);
    EXPECT_EQ(playingEffects(), std::vector<std::string>{"fx-win2"});

    RefPtr<BigWinAnimation> loud = BigWinAnimation::create(500, nullptr, true);
    ASSERT_TRUE(loud);
    screen.scene().addChild(loud);
    screen.seconds(0.5f);
    const std::vector<std::string> counting = playingEffects();
    // The start sound is searched for in the list because fx-win2 is still playing beside it.
    EXPECT_NE(std::find(counting.begin(), counting.end(), "Big_Win_Start_Sound"), counting.end());
    screen.tap(1024, 576);
    // The tap ends the single phase of a big win and starts the closing. An exact match shows that
    // both fx-win2 and the start sound were stopped before the finish began.
    EXPECT_EQ(playingEffects(), std::vector<std::string>{"Big_win_Mega_Win_Finish_Sound"});
    // Leaves the shared handler silent for the tests that follow.
    sounds.stopAllSfxs(false);
}

}  // namespace
