/*
 * Checks how the grid shows a spin's outcome: win lines, borders, sticky views, expansions,
 * multipliers, mystery tiles and reel backgrounds. Most tests build a ReelsStage for one level,
 * seed the random generator and spin until the slot engine's result holds the feature they need.
 * They then call the grid's display methods, step time forward and compare the nodes in its layers
 * with the engine's data. Display state lasts until it is hidden, cleared or played out, so the
 * tests look both during an animation and after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/skeleton/SkeletonAnimation.h"
#include "game/reels/CircularWinBorderAnimationView.h"
#include "game/reels/MissingContent.h"
#include "tests/reels/ReelsStage.h"

namespace {

using reels_test::ReelsStage;

// Spins (reels and all) until `wanted` holds for the slot engine's result; false after `limit`.
bool spinUntil(ReelsStage& stage, const std::function<bool()>& wanted, int limit = 400) {
    // The condition is tested after each finished spin, so a board that already satisfies it
    // before the first spin does not count. On success the stage is left on the matching result.
    for (int i = 0; i < limit; ++i) {
        stage.spinToEnd();
        if (wanted()) {
            return true;
        }
    }
    return false;
}

// Straight-line distance, compared with half a unit below to allow for rounding in the world
// transforms.
float distance(const engine::Vec2& a, const engine::Vec2& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A node's position is given in its parent's space, so the parent does the conversion. World
// positions let nodes on different layers be compared; the node must have a parent.
engine::Vec2 worldOf(const engine::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

// Wins with a negative line id belong to no line and are skipped. The pointer leads into the
// detector's own array, so copy the win before spinning again.
const WinData* firstLineWin(const ReelsStage& stage) {
    for (const WinData& win : stage.slot.spinner.getWinDetector().getWinDataArray()) {
        if (win.winlineId >= 0) {
            return &win;
        }
    }
    return nullptr;
}

TEST(GridPresentation, WinLinesAndBordersShowForTheirWinAndHideTogether) {
    ReelsStage stage(0);
    // A fixed seed repeats the same run of spins, so the same win is found each time. It comes
    // after the stage is built, so random numbers drawn during building do not shift the sequence.
    RandomNumberGenerator::seed(11);
    ASSERT_TRUE(spinUntil(stage, [&] { return firstLineWin(stage) != nullptr; }));
    const WinData win = *firstLineWin(stage);

    const auto& displays = stage.winlines->getWinlineDisplays();
    // One display for each win line, in the same order, so a line id serves directly as the index
    // into the displays below.
    ASSERT_EQ(displays.size(), stage.slot.modes.getCurrentWinlines()->size());
    stage.winlines->displayWinline(-1);  // a scatter win has no line
    for (const auto& display : displays) {
        EXPECT_FALSE(display->isVisible());
    }
    stage.winlines->displayWinline(win.winlineId);
    for (std::size_t i = 0; i < displays.size(); ++i) {
        EXPECT_EQ(displays[i]->isVisible(), static_cast<int>(i) == win.winlineId);
    }
    // The line runs from the grid's left edge to its right edge.
    const engine::Rect bounds = displays[win.winlineId]->getShapesBounds();
    // The drawn line reaches 10 units beyond the grid on each side, with 1 unit of tolerance.
    EXPECT_NEAR(bounds.getMinX(), stage.structure->getGridLeftEdgeX() - 10.0f, 1.0f);
    EXPECT_NEAR(bounds.getMaxX(), stage.structure->getGridRightEdgeX() + 10.0f, 1.0f);

    stage.grid->displayGenericWinAnimations(win.positions);
    stage.grid->displayWinBorderAnimations(win.positions, 1.0f, false);
    // Every tile of the fruit machine has a border: two half borders per winning tile.
    EXPECT_EQ(stage.gridAnimations.getWinBorderAnimationCount(), 2 * win.positions.size());
    EXPECT_EQ(stage.grid->getBorderLayer()->getChildrenCount(), 2 * win.positions.size());
    const SpinItem* first = stage.grid->getSpinItemAtPosition(win.positions.front());
    // The pulse has been started but no time has passed, so this is still the tile's resting size.
    const float scaleBefore = first->getScale();
    EXPECT_GT(first->getNumberOfRunningActions(), 0u) << "the tile pulses";
    // Stops part of the way through the pulse, so the hide calls below have a changed scale to put
    // right.
    stage.step(0.4f);
    stage.screenshot("level0_win.png");

    // Tiles, borders and lines are hidden by separate calls; each one clears its own kind and
    // leaves the others.
    stage.grid->hideAllWinAnimations();
    stage.grid->hideAllWinBorderAnimations();
    stage.winlines->hideAllWinlines();
    EXPECT_EQ(first->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(first->getScale(), scaleBefore) << "stopped mid-pulse, back at its size";
    EXPECT_EQ(stage.grid->getBorderLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(stage.gridAnimations.getWinBorderAnimationCount(), 0u);
    EXPECT_FALSE(displays[win.winlineId]->isVisible());

    // Several lines can show together here, whereas displayWinline() above leaves one visible.
    stage.winlines->displayAllWinlinesOfWin({0, 1});
    EXPECT_TRUE(displays[0]->isVisible());
    EXPECT_TRUE(displays[1]->isVisible());
}

// Borders are made for each item and not for each winning cell, so two positions inside one stack
// must share a pair.
TEST(GridPresentation, AStackedWinGetsOneBorderOverItsRows) {
    ReelsStage stage(2);
    RandomNumberGenerator::seed(12);
    // A visible cart stack of 3 on a winning position.
    TilePosition at{-1, -1};
    ASSERT_TRUE(spinUntil(stage, [&] {
        for (const WinData& win : stage.slot.spinner.getWinDetector().getWinDataArray()) {
            for (const TilePosition& p : win.positions) {
                const SpinItem* item = stage.grid->getSpinItemAtPosition(p);
                // Height 3 with the same item in rows 0 and 2 means that the whole stack is in
                // view. A stack only partly scrolled in would not give a border of 3 rows.
                if (item != nullptr && item->getHeight() == 3 &&
                    stage.reels[p.reel]->getSpinItemByRow(0) == item &&
                    stage.reels[p.reel]->getSpinItemByRow(2) == item) {
                    at = p;
                    return true;
                }
            }
        }
        return false;
    }));
    // Both positions lie in the same stack. If the win was itself in row 0, the same cell is
    // passed twice, and the result must still be one pair.
    stage.grid->displayWinBorderAnimations({at, TilePosition{at.reel, 0}}, 1.0f, false);
    ASSERT_EQ(stage.gridAnimations.getWinBorderAnimationCount(), 2u) << "one pair for the stack";
    // Either half of the pair would do; the first one is checked for its height and its place.
    const auto* border = dynamic_cast<CircularWinBorderAnimationView*>(
        stage.grid->getBorderLayer()->getChildren()[0].get());
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->getRows(), 3);
    // Centred on the middle row.
    const engine::Vec2 middle = stage.cellCentreInWorld(at.reel, 1);
    EXPECT_LT(distance(worldOf(border), middle), 0.5f);
}

// Follows the sticky views over 12 spins. Before each spin they must match the engine's sticky
// data; right after its start each view has either stayed on the sticky layer or been handed to a
// reel item.
TEST(GridPresentation, StickyViewsStayOverTheReelsAndMoveWithTheirTilesAcrossSpins) {
    ReelsStage stage(2);
    RandomNumberGenerator::seed(21);
    const StickyTileProcessor& stickies = stage.slot.spinner.getStickyTileProcessor();
    ASSERT_TRUE(spinUntil(stage, [&] { return !stickies.getStickyDataArray().empty(); }));
    stage.grid->addStickyTileViews(false);  // as the chain does after the spin

    // Totals over the whole run. They are checked at the end so that the test cannot pass without
    // a view having moved or expired.
    int moves = 0;
    int handedBack = 0;
    for (int spin = 0; spin < 12; ++spin) {
        ASSERT_EQ(stage.grid->getStickyTileViews().size(), stickies.getStickyDataArray().size());
        for (const StickyTileAndSpinItemPair& pair : stage.grid->getStickyTileViews()) {
            const TilePosition p = pair.stickyTile->position;
            // The two lookups differ on a sticky cell: getSpinItemAtPosition() gives the sticky
            // view lying on top, getSpinItem() gives the reel's own item beneath it.
            EXPECT_EQ(stage.grid->getSpinItemAtPosition(p), pair.spinItem.get())
                << "a win there animates the sticky view";
            EXPECT_NE(stage.grid->getSpinItem(p.reel, p.row), pair.spinItem.get());
            EXPECT_EQ(pair.spinItem->getParent(), stage.grid->getStickyLayer());
            // The view sits on the sticky layer and not on the reel, so the match with its cell is
            // checked in world space.
            EXPECT_LT(
                distance(worldOf(pair.spinItem.get()), stage.cellCentreInWorld(p.reel, p.row)),
                0.5f)
                << "sticky view on its cell, spin " << spin;
            EXPECT_EQ(pair.spinItem->getTile(), pair.stickyTile->slotTile);
        }
        if (spin == 1) {
            stage.screenshot("level2_sticky.png");
        }
        // Records the views and their cells before the spin changes both. The plain pointers stay
        // usable for expired views too, since those are attached to a reel item instead of being
        // dropped.
        std::vector<std::pair<SpinItem*, TilePosition>> before;
        for (const auto& pair : stage.grid->getStickyTileViews()) {
            before.emplace_back(pair.spinItem.get(), pair.stickyTile->position);
        }
        // The sticky views are already updated when this returns, so the checks below run before
        // the reels have stopped.
        stage.startSpin();
        // Expired views ride out on the reel item under them; the others glide to their new cell.
        for (const auto& [view, position] : before) {
            // A view still in the grid's list was kept; one that has gone from it has expired. The
            // capture is written view = view because a structured binding cannot be captured
            // directly before C++20.
            const bool kept = std::any_of(stage.grid->getStickyTileViews().begin(),
                                          stage.grid->getStickyTileViews().end(),
                                          [view = view](const StickyTileAndSpinItemPair& pair) {
                                              return pair.spinItem == view;
                                          });
            if (!kept) {
                ++handedBack;
                EXPECT_NE(view->getParent(), stage.grid->getStickyLayer());
                // The parent is itself a SpinItem, so the expired view scrolls away with the reel.
                EXPECT_NE(dynamic_cast<SpinItem*>(view->getParent()), nullptr);
            }
        }
        for (const auto& pair : stage.grid->getStickyTileViews()) {
            for (const auto& [view, position] : before) {
                // The same view with another position is a move: a view on reel 3 before the spin
                // and on reel 2 after it adds one.
                if (view == pair.spinItem.get() && !(position == pair.stickyTile->position)) {
                    ++moves;
                }
            }
        }
        ASSERT_TRUE(stage.runUntilSpinEnded());
        // Picks up stickies that landed in this spin, so the sizes agree again at the top of the
        // loop. It has to wait until the spin has ended.
        stage.grid->addStickyTileViews(false);
    }
    EXPECT_GT(moves, 0) << "the miner walks a reel to the left each spin";
    EXPECT_GT(handedBack, 0) << "and leaves after three spins";
}

// Needs an expansion that takes the whole reel; those that go cell by cell are tested separately
// below.
TEST(GridPresentation, WholeReelExpansionShowsItsSkeletonAndLeavesTheExpandedTiles) {
    ReelsStage stage(1);
    RandomNumberGenerator::seed(31);
    const WinDetector& wins = stage.slot.spinner.getWinDetector();
    ASSERT_TRUE(spinUntil(stage, [&] {
        return std::any_of(wins.getExpandedTiles().begin(), wins.getExpandedTiles().end(),
                           [](const ExpandedTile& e) { return !e.perCellExpansion; });
    }));
    // A copy, so that the checks do not depend on the detector's own array.
    const ExpandedTile expanded =
        *std::find_if(wins.getExpandedTiles().begin(), wins.getExpandedTiles().end(),
                      [](const ExpandedTile& e) { return !e.perCellExpansion; });
    const int rows = stage.reels[expanded.reel]->getRowCount();
    // Each row of the reel counts as covered, not just the one where the expanding tile landed.
    for (int row = 0; row < rows; ++row) {
        EXPECT_TRUE(stage.grid->isUnderExpandedTile({expanded.reel, row}));
    }
    // Showing the expansion is an action, so nothing appears until the grid runs it and time is
    // stepped.
    stage.grid->runAction(stage.grid->getExpansionAction());
    stage.step(0.1f);
    ASSERT_EQ(stage.grid->getExpansionLayer()->getChildrenCount(), 1u);
    auto* skeleton = dynamic_cast<engine::SkeletonAnimation*>(
        stage.grid->getExpansionLayer()->getChildren()[0].get());
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->getCurrentAnimationName(), "start");
    // Long enough for the start animation to finish and hand over to the loop.
    stage.step(4.0f);
    EXPECT_EQ(skeleton->getCurrentAnimationName(), "loop");
    // The skeleton stands in for the whole reel, so each of its rows has a hidden item beneath it.
    EXPECT_EQ(stage.grid->getHiddenItems().size(), static_cast<std::size_t>(rows));
    const SlotGrid& slotGrid = stage.slot.spinner.getSlotGrid();
    for (int row = 0; row < rows; ++row) {
        const SpinItem* item = stage.reels[expanded.reel]->getSpinItemByRow(row);
        ASSERT_NE(item, nullptr);
        // The hidden items have already become the tiles of the final slot grid, so the right ones
        // show when the skeleton goes.
        EXPECT_EQ(item->getTile(), slotGrid.getSlotTile(expanded.reel, row)) << "row " << row;
    }
    // The expanded reel gets one border over all its rows and no tile effect of its own.
    stage.grid->displayWinBorderAnimations({{expanded.reel, 1}}, 1.0f, false);
    ASSERT_GE(stage.grid->getBorderLayer()->getChildrenCount(), 1u);
    auto* border = dynamic_cast<CircularWinBorderAnimationView*>(
        stage.grid->getBorderLayer()->getChildren()[0].get());
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->getRows(), rows);
    // The skeleton already animates this reel, so a custom win effect asked for on one of its
    // cells adds nothing.
    stage.grid->displayCustomWinAnimations({{expanded.reel, 0}});
    EXPECT_EQ(stage.grid->getCustomAnimationLayer()->getChildrenCount(), 0u);
    stage.screenshot("level1_expanded.png");

    // Removing the skeleton must also bring back the items it hid, or the reel would stay empty.
    stage.grid->clearAnimationsAndStopSounds();
    EXPECT_EQ(stage.grid->getExpansionLayer()->getChildrenCount(), 0u);
    EXPECT_TRUE(stage.grid->getHiddenItems().empty());
    EXPECT_TRUE(stage.reels[expanded.reel]->getSpinItemByRow(0)->isVisible());
}

TEST(GridPresentation, ASingleCellExpansionGrowsCopiesIntoTheRowsAndLeavesTheTiles) {
    // The lair's dragon made to expand cell by cell instead of over its whole reel.
    ReelsStage stage(1, {}, [](std::string& level) {
        // The quotes and spacing must match the level text exactly: if find() fails, replace()
        // throws std::out_of_range. Only the first occurrence is changed.
        const std::string from = "\"Expanding\": true";
        level.replace(level.find(from), from.size(), "\"ExpandingSingle\": true");
    });
    // Makes sure that the edited level text still loads before anything is concluded from its
    // spins.
    ASSERT_TRUE(stage.slot.loaded);
    RandomNumberGenerator::seed(33);
    const WinDetector& wins = stage.slot.spinner.getWinDetector();
    ASSERT_TRUE(spinUntil(stage, [&] {
        return std::any_of(wins.getExpandedTiles().begin(), wins.getExpandedTiles().end(),
                           [](const ExpandedTile& e) { return e.perCellExpansion; });
    }));
    std::vector<ExpandedTile> expanded;
    std::size_t copies = 0;
    for (const ExpandedTile& e : wins.getExpandedTiles()) {
        EXPECT_TRUE(e.perCellExpansion);
        // With a cell-by-cell expansion no skeleton covers the reel, so even the cell it started
        // from does not count as covered.
        EXPECT_FALSE(stage.grid->isUnderExpandedTile({e.reel, e.row}));
        expanded.push_back(e);
        // Two expansions reaching 2 rows and 1 row, for example, need 3 copies.
        copies += e.rows.size();
    }
    stage.grid->runAction(stage.grid->getExpansionAction());
    // The copies are there as soon as the action starts, before any time is stepped.
    EXPECT_EQ(stage.grid->getExpansionLayer()->getChildrenCount(), copies) << "one per row";
    stage.step(0.2f);
    EXPECT_EQ(stage.grid->getExpansionLayer()->getChildrenCount(), copies) << "still moving";
    // 0.7 seconds in total, by which time the copies have arrived and been removed.
    stage.step(0.5f);
    EXPECT_EQ(stage.grid->getExpansionLayer()->getChildrenCount(), 0u) << "copies gone";
    const SlotGrid& slotGrid = stage.slot.spinner.getSlotGrid();
    for (const ExpandedTile& e : expanded) {
        for (int row : e.rows) {
            // Read from the reel itself: the expanded tile must be a real item in its cell, with
            // the copy gone.
            const SpinItem* item = stage.reels[e.reel]->getSpinItemByRow(row);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->getTile(), slotGrid.getSlotTile(e.reel, row));
            EXPECT_LT(distance(worldOf(item), stage.cellCentreInWorld(e.reel, row)), 0.5f);
        }
    }
    EXPECT_TRUE(stage.grid->getHiddenItems().empty()) << "no skeleton stands in here";
}

// The multiplier's value appears twice, in the tile's picture and in the name of its looping
// animation, and both must agree with the engine's data.
TEST(GridPresentation, MultiplierTilesPlayTheirStartThenLoopOnTheirValue) {
    ReelsStage stage(1);
    RandomNumberGenerator::seed(41);
    const SimulationGrid& grid = stage.slot.spinner.getSimulationGrid();
    ASSERT_TRUE(spinUntil(
        stage, [&] { return !grid.getMultiplierDataArray().empty(); }, 2000));
    const MultiplierTile multiplier = grid.getMultiplierDataArray().front();
    SpinItem* item = stage.grid->getSpinItemAtPosition(multiplier.position);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getTile(), multiplier.slotTile);
    // For a tile with id 7 and value 3 the frame would be "7_item_x3.png".
    EXPECT_EQ(item->getSpriteFrame(), engine::SpriteFrameCache::getInstance().getSpriteFrameByName(
                                          std::to_string(multiplier.slotTile->id) + "_item_x" +
                                          std::to_string(multiplier.value) + ".png"))
        << "the multiplier picture";
    // The rest of the test needs a tile with a custom animation; other kinds would put no skeleton
    // on the custom layer.
    ASSERT_EQ(item->getTileView().winAnimationId, WinAnimationId::Custom);

    stage.grid->displayCustomMultiplierAnimations({multiplier.position});
    ASSERT_EQ(stage.grid->getCustomAnimationLayer()->getChildrenCount(), 1u);
    auto* skeleton = dynamic_cast<engine::SkeletonAnimation*>(
        stage.grid->getCustomAnimationLayer()->getChildren()[0].get());
    ASSERT_NE(skeleton, nullptr);
    // The skeleton takes the tile's place, so the tile is hidden while it plays.
    EXPECT_FALSE(item->isVisible());
    // This lookup from item to skeleton is what lets a later win find the node it should animate.
    EXPECT_EQ(stage.gridAnimations.getSpineAnimationForSpinItem(item), skeleton);
    EXPECT_EQ(skeleton->getCurrentAnimationName(), "start");
    stage.step(4.0f);
    // The start animation has finished, and the loop is chosen by value: loop_x3 for a multiplier
    // of 3.
    EXPECT_EQ(skeleton->getCurrentAnimationName(), "loop_x" + std::to_string(multiplier.value));
    EXPECT_TRUE(skeleton->isLooping());
    // A win on it now pulses the skeleton, not the hidden tile.
    stage.grid->displayGenericWinAnimations({multiplier.position});
    EXPECT_GT(skeleton->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(item->getNumberOfRunningActions(), 0u);
    // Takes the skeleton away and shows the tile again.
    stage.grid->clearAnimationsAndStopSounds();
    EXPECT_TRUE(item->isVisible());
}

// The reveal and the replacement overlap: the new tiles are put in while the reveal still plays
// above them.
TEST(GridPresentation, MysteryTilesRevealAndAreReplacedByTheirTile) {
    ReelsStage stage(2);
    RandomNumberGenerator::seed(51);
    const SimulationGrid& grid = stage.slot.spinner.getSimulationGrid();
    ASSERT_TRUE(spinUntil(stage, [&] { return !grid.getMysteryDataArray().empty(); }));
    std::vector<TilePosition> positions;
    for (const MysteryTileData& mystery : grid.getMysteryDataArray()) {
        positions.push_back(mystery.position);
    }
    int done = 0;
    // Several reveals share one callback, so the grid has to wait for the last of them before
    // calling it.
    stage.grid->displayMysteryTileAnimations(positions, [&] { ++done; });
    for (const MysteryTileData& mystery : grid.getMysteryDataArray()) {
        // Done without stepping time, so the item lookup already gives the final tile while done
        // is still 0.
        stage.grid->replaceNonStackedSpinItemAtPosition(mystery.tile, mystery.position);
    }
    for (const MysteryTileData& mystery : grid.getMysteryDataArray()) {
        const SpinItem* item = stage.grid->getSpinItemAtPosition(mystery.position);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getTile(), mystery.tile.slotTile);
        // The replacement is a different item, so its place is checked as well as its tile.
        EXPECT_LT(distance(worldOf(item),
                           stage.cellCentreInWorld(mystery.position.reel, mystery.position.row)),
                  0.5f);
    }
    EXPECT_EQ(done, 0) << "the reveal plays first";
    const std::size_t reveals = stage.grid->getCustomAnimationLayer()->getChildrenCount();
    EXPECT_GT(reveals, 0u) << "the crates have their reveal animation";
    // Longer than the reveals, so that both the callback and the clean-up have happened.
    stage.step(5.0f);
    EXPECT_EQ(done, 1) << "called back once, when every reveal has played";
    EXPECT_EQ(stage.grid->getCustomAnimationLayer()->getChildrenCount(), 0u)
        << "nothing left over the revealed tiles";
    stage.screenshot("level2_mystery.png");

    int immediate = 0;
    // With no positions there is no animation to wait for, so the callback must run within the
    // call; otherwise whatever waits on it would not go on.
    stage.grid->displayMysteryTileAnimations({}, [&] { ++immediate; });
    EXPECT_EQ(immediate, 1);
}

TEST(GridPresentation, AMissingSkeletonLeavesTheTileShowingAndIsReportedOnce) {
    ReelsStage stage(1, [](std::string& assets) {
        // The quotes are part of the match, so a longer name that merely begins the same way is
        // not touched. The new name has no skeleton behind it.
        const std::string from = "\"lair_orb\"";
        assets.replace(assets.find(from), from.size(), "\"lair_orb_not_drawn\"");
    });
    RandomNumberGenerator::seed(61);
    TilePosition orb{-1, -1};
    ASSERT_TRUE(spinUntil(stage, [&] {
        // Searches the reels' own items for a tile whose view asks for the renamed skeleton.
        for (int reel = 0; reel < stage.reelCount(); ++reel) {
            for (int row = 0; row < stage.reels[reel]->getRowCount(); ++row) {
                const SpinItem* item = stage.grid->getSpinItem(reel, row);
                if (item->getTileView().customAnimationFileName == "lair_orb_not_drawn") {
                    orb = {reel, row};
                    return true;
                }
            }
        }
        return false;
    }));
    stage.grid->displayCustomWinAnimations({orb});
    // Taken after the first attempt, which has already reported the name. The second attempt must
    // leave the count unchanged.
    const std::size_t reported = MissingContent::reportedCount();
    stage.grid->displayCustomWinAnimations({orb});
    EXPECT_EQ(MissingContent::reportedCount(), reported);
    // A tile is hidden when a skeleton replaces it; with none to show, it must stay visible or its
    // cell would be blank.
    EXPECT_TRUE(stage.grid->getSpinItem(orb.reel, orb.row)->isVisible());
    EXPECT_EQ(stage.grid->getCustomAnimationLayer()->getChildrenCount(), 0u);
    EXPECT_TRUE(MissingContent::wasReported("skeleton", "lair_orb_not_drawn"));
}

TEST(GridPresentation, ReelBackgroundsFollowTheGameMode) {
    ReelsStage stage(1);
    // Holds a reference, so the old sprite outlives its removal from the reel and its missing
    // parent can be checked at the end.
    engine::RefPtr<engine::Sprite> before = stage.reels[0]->getReelBackground();
    ASSERT_TRUE(before);
    stage.grid->runAction(stage.grid->getSpinlineBgUpdateAction(GameMode::BonusFreeSpin));
    stage.step(0.1f);
    // Compares the sprite itself and not its picture: a mode without a background must not even
    // swap in an equal one.
    EXPECT_EQ(stage.reels[0]->getReelBackground(), before.get())
        << "no view for the mode: unchanged";
    stage.grid->runAction(stage.grid->getSpinlineBgUpdateAction(GameMode::FreeSpin));
    // Stops while the new background is still scaling in, so its width lies strictly between 0 and
    // 1.
    stage.step(0.25f);
    engine::Sprite* free = stage.reels[0]->getReelBackground();
    ASSERT_NE(free, before.get());
    EXPECT_GT(free->getScaleX(), 0.0f);
    EXPECT_LT(free->getScaleX(), 1.0f) << "growing in";
    // 0.75 seconds after the change the growth is complete, and the old background has been taken
    // off the reel.
    stage.step(0.5f);
    EXPECT_FLOAT_EQ(free->getScaleX(), 1.0f);
    EXPECT_NE(free->getParent(), nullptr);
    EXPECT_EQ(before->getParent(), nullptr);
}

}  // namespace

namespace {

// Builds the grid by hand instead of through ReelsStage, because the order in which the two nodes
// join the scene is what is tested.
TEST(GridPresentation, TheReelLayoutAddedAfterTheGridIsKeptBelowIt) {
    engine::Director director;
    reels_test::SlotLevel slot(director.getEventDispatcher(), 0);
    WinAnimationsManager winAnimations;
    LevelAssetsManager assetsManager(slot.levels, winAnimations);
    GridAnimationManager gridAnimations(winAnimations);
    reels_test::ReelsSound sound(assetsManager, director);
    const LevelAssetsData& assets = assetsManager.getLevelAssetsData(0);
    engine::RefPtr<engine::Node> gridLayout = engine::Node::create();
    engine::RefPtr<engine::Node> slotgrid = engine::Node::create();
    gridLayout->addChild(slotgrid);
    // The structure comes first, since both the item factory and the grid are built on it.
    auto structure = std::make_shared<SlotGridStructure>(
        slotgrid.get(), *slot.modes.getCurrentRowCountPerReel(), *slot.modes.getCurrentTiles());
    auto items =
        std::make_shared<SpinItemFactory>(assets, structure, slot.spinner.getTileGenerator());
    auto grid = GridLayer::create(structure, {}, gridAnimations, slot.spinner, sound.engine(),
                                  assets, items);
    ASSERT_TRUE(grid);
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(grid, 0);
    // Added second, it would be drawn over the grid if both had the same z-order, so the grid has
    // to see to the order itself.
    scene->addChild(gridLayout);  // as the composition root does
    director.runWithScene(scene);
    // One frame gives the grid the chance to put the layout below itself and the scene the chance
    // to sort its children.
    director.step(1.0f / 60.0f);
    EXPECT_LT(gridLayout->getLocalZOrder(), grid->getLocalZOrder());
    // Children are drawn from front to back of this list, so being first means lying beneath the
    // grid.
    EXPECT_EQ(scene->getChildren().front().get(), gridLayout.get()) << "drawn first";
    // The director is declared first and so destroyed last. Emptying the scene here keeps the grid
    // from staying in it after the slot, assets and managers it was built from are gone.
    scene->removeAllChildren();
}

}  // namespace
