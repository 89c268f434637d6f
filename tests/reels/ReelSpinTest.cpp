/*
 * Runs spins on a ReelsStage and checks that the stopped reels show the result the spinner
 * computed, and that they stop when they should. The result is complete before the reels start to
 * turn, so the simulation grid serves as the expected picture once the grid layer reports STOPPED.
 * gridMismatches makes that comparison, and stopTimes records when the reels leave SPINNING. The
 * tests move time on by stepping the stage's director, so the timings are simulated seconds. The
 * random generator is seeded before the spins to make a run repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tests/reels/ReelsStage.h"

namespace {

using reels_test::FRAME;
using reels_test::ReelsStage;

// Where the stopped reels disagree with the spin grid: "reel r row w: shows A, grid has B".
std::string gridMismatches(ReelsStage& stage) {
    // Stays empty when everything agrees; otherwise it gains a line per bad row, so one failure
    // shows them together. Call this before the next spin() replaces the grid.
    std::string problems;
    const SimulationGrid& grid = stage.slot.spinner.getSimulationGrid();
    for (int reel = 0; reel < stage.reelCount(); ++reel) {
        const SpinLine* line = stage.reels[reel].get();
        for (int row = 0; row < line->getRowCount(); ++row) {
            const SimulationTile& expected = grid.getSimulationTileByPosition({reel, row});
            const SpinItem* item = line->getSpinItemByRow(row);
            const std::string where =
                "reel " + std::to_string(reel) + " row " + std::to_string(row) + ": ";
            // Without an item there is nothing to compare, and the checks below would dereference
            // null.
            if (item == nullptr) {
                problems += where + "no item\n";
                continue;
            }
            // The tile and the stack height must both match: the right symbol drawn as a single
            // cell where the grid has a stack of 3 is still a mismatch.
            if (item->getTile() != expected.slotTile || item->getHeight() != expected.height) {
                problems += where + "shows tile " + std::to_string(item->getTile()->id) + " x" +
                            std::to_string(item->getHeight()) + ", grid has " +
                            std::to_string(expected.slotTile->id) + " x" +
                            std::to_string(expected.height) + "\n";
                continue;
            }
            // The row's centre lies on one of the item's cells, to the point.
            const engine::Vec2 cell = stage.cellCentreInWorld(reel, row);
            // The item's position is relative to its parent, so both points are taken to world
            // space before they are subtracted.
            const engine::Vec2 bottom = item->getParent()->convertToWorldSpace(item->getPosition());
            const float cellHeight = stage.structure->getCellSize().height;
            // How many cells the row's centre lies above the item's own position. For an item of
            // height 3 the valid values are 0, 1 and 2; 3 would be past its top, -1 below it, and
            // 0.5 means that the reel halted between rows.
            const float cellsUp = (cell.y - bottom.y) / cellHeight;
            if (std::fabs(cell.x - bottom.x) > 0.5f ||
                std::fabs(cellsUp - std::round(cellsUp)) > 0.01f || std::round(cellsUp) < 0 ||
                std::round(cellsUp) >= item->getHeight()) {
                problems += where + "item off its cell\n";
            }
        }
    }
    return problems;
}

TEST(ReelSpin, StoppedReelsShowTheComputedGridOnEveryPackagedLevel) {
    for (int level = 0; level < 4; ++level) {
        ReelsStage stage(level);
        ASSERT_TRUE(stage.slot.loaded) << "level" << level;
        ASSERT_GT(stage.reelCount(), 0);
        // Seeded once the stage exists, so numbers drawn while building it cannot shift the
        // sequence. The levels use seeds 2024 to 2027.
        RandomNumberGenerator::seed(2024 + level);
        int stacks = 0;
        for (int spin = 0; spin < 25; ++spin) {
            // The stop counter starts afresh for each spin, while spinsEnded keeps running and is
            // compared with its earlier value.
            stage.spinlineStops = 0;
            const int ended = stage.spinsEnded;
            stage.startSpin();
            ASSERT_TRUE(stage.runUntilSpinEnded()) << "level" << level << " spin " << spin;
            stage.step(0.5f);  // nothing more arrives after the end
            EXPECT_EQ(stage.spinlineStops, stage.reelCount());
            EXPECT_EQ(stage.spinsEnded, ended + 1);
            EXPECT_EQ(stage.grid->getGridStatus(), GridLayer::STOPPED);
            const std::string problems = gridMismatches(stage);
            // A fatal check: it leaves the test before the loop below, which dereferences the
            // items without testing them for null.
            ASSERT_TRUE(problems.empty()) << "level" << level << " spin " << spin << "\n"
                                          << problems;
            for (const auto& reel : stage.reels) {
                for (int row = 0; row < reel->getRowCount(); ++row) {
                    // Counts rows covered by a stack, not stacks: one of height 3 with all its
                    // cells in view adds 3. The check after the spins needs just one.
                    stacks += reel->getSpinItemByRow(row)->getHeight() > 1 ? 1 : 0;
                }
            }
        }
        if (level == 2) {
            EXPECT_GT(stacks, 0) << "the gem mine's stacks were drawn as stacks";
        }
        if (level == 0) {
            stage.screenshot("level0_stopped.png");
        }
        if (level == 2) {
            stage.screenshot("level2_stopped.png");
        }
    }
}

// Seconds from the start of the spin at which each reel was told to stop.
std::vector<float> stopTimes(ReelsStage& stage, float earlyStopAt = -1.0f) {
    // -1 marks a reel that has not stopped yet. It stays in the result if the 30 s limit runs out,
    // so a stuck reel fails the caller's timing check instead of hanging the test.
    std::vector<float> times(static_cast<std::size_t>(stage.reelCount()), -1.0f);
    stage.startSpin();
    float t = 0.0f;
    bool early = false;
    while (t < 30.0f && stage.grid->getGridStatus() != GridLayer::STOPPED) {
        // A negative earlyStopAt means no early stop. The press comes before the step, at the
        // first frame whose start time has reached the requested moment.
        if (earlyStopAt >= 0.0f && !early && t >= earlyStopAt) {
            stage.grid->stopAllSpins();
            stage.grid->stopAllSpins();  // a second press while stopping changes nothing
            early = true;
        }
        stage.director.step(FRAME);
        t += FRAME;
        for (int i = 0; i < stage.reelCount(); ++i) {
            // Read after the step, so a stop is noted at the end of the frame it fell in. This is
            // why callers allow 1.5 frames of error. Reels must be SPINNING after the first step,
            // or they would be recorded as stopped at once.
            if (times[i] < 0.0f && stage.reels[i]->getState() != SpinLine::SPINNING) {
                times[i] = t;
            }
        }
    }
    return times;
}

TEST(ReelSpin, ReelsStopHalfASecondApartAfterTwoSecondsAndFasterOnAnEarlyStop) {
    ReelsStage stage(0);
    // Tension would lengthen the wait for some reels, so it is switched off to keep the gaps even.
    stage.slot.spinner.getTensionDetector().setTensionSequenceEnabled(false);
    RandomNumberGenerator::seed(7);
    const std::vector<float> normal = stopTimes(stage);
    for (int i = 0; i < stage.reelCount(); ++i) {
        // Reel 0 is due at 2.5 s, reel 1 at 3.0 s and reel 2 at 3.5 s.
        EXPECT_NEAR(normal[i], 2.5f + 0.5f * i, 1.5f * FRAME) << "reel " << i;
    }
    // Lets the first spin settle before the counters are read for the second one.
    stage.step(1.0f);

    const int ended = stage.spinsEnded;
    stage.spinlineStops = 0;
    const std::vector<float> quick = stopTimes(stage, 0.5f);
    EXPECT_TRUE(stage.grid->isQuickStop());
    for (int i = 0; i < stage.reelCount(); ++i) {
        // With the press at 0.5 s, reel 0 is due at 0.701 s and reel 1 at 0.901 s, long before the
        // normal first stop at 2.5 s.
        EXPECT_NEAR(quick[i], 0.5f + 0.001f + 0.2f * (i + 1), 1.5f * FRAME) << "reel " << i;
    }
    stage.step(2.0f);
    EXPECT_EQ(stage.spinsEnded, ended + 1);
    EXPECT_EQ(stage.spinlineStops, stage.reelCount());
    EXPECT_TRUE(gridMismatches(stage).empty()) << gridMismatches(stage);
}

TEST(ReelSpin, AnEarlyStopWhileStoppingIsIgnored) {
    ReelsStage stage(0);
    stage.slot.spinner.getTensionDetector().setTensionSequenceEnabled(false);
    RandomNumberGenerator::seed(8);
    const std::vector<float> times = stopTimes(stage, 2.2f);  // after the stop began at 2.0 s
    EXPECT_FALSE(stage.grid->isQuickStop());
    // The last reel keeps its normal time: 2.0 + 0.5 * n is the same as 2.5 + 0.5 * (n - 1), so
    // five reels end at 4.5 s either way.
    EXPECT_NEAR(times.back(), 2.0f + 0.5f * stage.reelCount(), 1.5f * FRAME);
}

TEST(ReelSpin, ReelsAfterATensionTriggerWaitThreeSecondsEachUnderTheTensionAnimation) {
    ReelsStage stage(0);
    stage.slot.spinner.getTensionDetector().setTensionSequenceEnabled(true);
    RandomNumberGenerator::seed(31);
    // Let the slot engine find a spin with tension; the reels play no part in that.
    int tensionReel = -1;
    // Reel 0 is not accepted as the trigger, so at least one reel stops at the normal pace before
    // the slow ones. The 2000 tries bound the search.
    for (int i = 0; i < 2000 && tensionReel < 1; ++i) {
        stage.slot.spinner.spin();
        tensionReel = stage.slot.spinner.getTensionDetector().getReelPosition();
    }
    ASSERT_GE(tensionReel, 1) << "no spin with tension found";
    // The result found above must be kept, so the reels are started by hand; stage.startSpin()
    // would spin again and replace it.
    stage.slot.spinner.getSimulationGrid().normaliseGrid();
    stage.grid->startSpin();
    std::vector<float> times(static_cast<std::size_t>(stage.reelCount()), -1.0f);
    std::map<int, std::size_t> tensionChildrenWhileNext;
    float t = 0.0f;
    while (t < 40.0f && stage.grid->getGridStatus() != GridLayer::STOPPED) {
        stage.director.step(FRAME);
        t += FRAME;
        // The lowest reel that is not IDLE yet, which is the one expected to land next. It stays
        // -1 once they are all idle.
        int next = -1;
        for (int i = 0; i < stage.reelCount(); ++i) {
            if (times[i] < 0.0f && stage.reels[i]->getState() != SpinLine::SPINNING) {
                times[i] = t;
            }
            if (next < 0 && stage.reels[i]->getState() != SpinLine::IDLE) {
                next = i;
            }
        }
        // The sound is expected only after the trigger reel itself has come to rest.
        if (next > tensionReel) {
            EXPECT_NE(stage.sound->engine().getTensionSfxId(), -1) << "the tension sound plays";
        }
        if (next >= 0) {
            // Keeps the highest count seen while this reel was next. Comparing it with 1 later
            // proves that the animation appeared and that two never overlapped.
            tensionChildrenWhileNext[next] = std::max(
                tensionChildrenWhileNext[next], stage.grid->getBorderLayer()->getChildrenCount());
        }
    }
    float expected = 2.0f;
    for (int i = 0; i < stage.reelCount(); ++i) {
        // The waits add up. With a trigger on reel 2 the stops are due at 2.5, 3.0, 6.0 and 9.0 s,
        // so the trigger reel itself already takes the long wait.
        expected += i >= tensionReel ? 3.0f : 0.5f;
        EXPECT_NEAR(times[i], expected, 1.5f * FRAME) << "reel " << i;
    }
    // A level without a tension sequence has no animation to count; the timing is checked
    // regardless.
    if (!stage.assets().tensionSequence.empty()) {
        for (int i = tensionReel; i < stage.reelCount(); ++i) {
            EXPECT_EQ(tensionChildrenWhileNext[i], 1u) << "tension animation on reel " << i;
        }
    }
    EXPECT_EQ(stage.grid->getBorderLayer()->getChildrenCount(), 0u) << "gone at the end";
    EXPECT_EQ(stage.sound->engine().getTensionSfxId(), -1) << "and its sound stopped";
}

TEST(ReelSpin, TheFinalMoveLandsTheResultAtAnyFrameRate) {
    // The frames run from about 7 ms to 0.5 s. The longest is as long as the normal gap between
    // two reel stops, so a landing has to cope with large steps.
    for (float frame : {1.0f / 30.0f, 1.0f / 144.0f, 0.05f, 0.25f, 0.5f}) {
        ReelsStage stage(2);
        RandomNumberGenerator::seed(55);
        stage.startSpin();
        for (float t = 0.0f; t < 12.0f && stage.grid->getGridStatus() != GridLayer::STOPPED;
             t += frame) {
            stage.director.step(frame);
        }
        stage.step(1.0f);
        EXPECT_EQ(stage.grid->getGridStatus(), GridLayer::STOPPED) << frame;
        EXPECT_TRUE(gridMismatches(stage).empty()) << frame << "\n" << gridMismatches(stage);
    }
}

TEST(ReelSpin, AHitchRightAfterAStopDoesNotCarryTheResultOffItsRows) {
    ReelsStage stage(2);
    RandomNumberGenerator::seed(56);
    stage.startSpin();
    std::vector<bool> hitched(static_cast<std::size_t>(stage.reelCount()), false);
    // The header has no increment because the frame length is chosen anew on each pass.
    for (float t = 0.0f; t < 20.0f && stage.grid->getGridStatus() != GridLayer::STOPPED;) {
        float frame = FRAME;
        for (int i = 0; i < stage.reelCount(); ++i) {
            if (!hitched[i] && stage.reels[i]->getState() == SpinLine::STOPPING) {
                // Each reel gets its hitch once, on the first pass that finds it STOPPING. Without
                // the flag a reel that stays in that state would keep stretching the frames.
                hitched[i] = true;
                frame = 1.5f;  // the frame right after the stop takes 1.5 s
            }
        }
        stage.director.step(frame);
        t += frame;
    }
    stage.step(1.0f);
    EXPECT_EQ(stage.grid->getGridStatus(), GridLayer::STOPPED);
    EXPECT_TRUE(gridMismatches(stage).empty()) << gridMismatches(stage);
}

TEST(ReelSpin, AFreshReelHoldsItsRowsAndOneCellAbove) {
    for (int level = 0; level < 4; ++level) {
        ReelsStage stage(level);
        for (const auto& reel : stage.reels) {
            EXPECT_EQ(reel->getState(), SpinLine::IDLE);
            // A filler stack may overfill the top; never fewer than rows + 1.
            EXPECT_GE(reel->getCellCount(), reel->getRowCount() + 1);
            // Heights are added up because a stack is one item but fills several cells: items of
            // height 1, 3 and 1 make 5 cells.
            int cells = 0;
            for (const SpinItem* item : reel->getSpinItems()) {
                cells += item->getHeight();
            }
            EXPECT_EQ(cells, reel->getCellCount());
        }
    }
}

TEST(ReelSpin, SpinningScreenshotShowsMovingFiller) {
    ReelsStage stage(1);
    RandomNumberGenerator::seed(3);
    stage.startSpin();
    stage.step(1.0f);
    const engine::Image spinning = stage.screenshot("level1_spinning.png");
    ASSERT_GT(spinning.width, 0);
    stage.step(0.05f);
    const engine::Image later = stage.screenshot();
    // Equal sizes come first, so that the difference below can only lie in the pixels.
    ASSERT_EQ(spinning.rgba.size(), later.rgba.size());
    EXPECT_NE(spinning.rgba, later.rgba) << "the reels move between frames";
    stage.runUntilSpinEnded();
}

}  // namespace
