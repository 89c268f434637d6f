/*
 * Checks how tiles become reel items on a ReelsStage: which sprite frame a tile is named after,
 * when a ruby face is drawn or reused, how stacks are anchored while the reels scroll, and what
 * replaces a missing picture. One test drives the stage's grid instead and times a node's move
 * with step(). The frame cache and the missing-content record are reached through statics and
 * outlive a test, so the tests remove a frame first or compare counts taken around a call.
 */
#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "game/reels/MissingContent.h"
#include "game/reels/RubySpinItem.h"
#include "tests/reels/ReelsStage.h"

namespace {

using reels_test::ReelsStage;

// Searches the generator's current tiles and gives null when no tile has the id, so callers assert
// before using the result. The pointer is the listed one, not a copy.
const SlotTile* tileWithId(ReelsStage& stage, int id) {
    for (const SlotTile* tile : stage.slot.spinner.getTileGenerator().getCurrentTiles()) {
        if (tile->id == id) {
            return tile;
        }
    }
    return nullptr;
}

TEST(SpinItems, ARubyFaceIsDrawnOncePerValueAndZeroShowsTheBareGem) {
    ReelsStage stage(2);
    const SlotTile* ruby = tileWithId(stage, 10);
    ASSERT_NE(ruby, nullptr);
    ASSERT_TRUE(ruby->extraFlags.ruby);
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    // An earlier user of the shared cache may have left this face behind. Removing it means the
    // lookup below can only succeed if the first item drew it.
    cache.removeSpriteFrameByName("rfn_1250");
    auto first = stage.items->createSpinItemFromSimulationTile({ruby, 1, false}, 0, 1250);
    const engine::SpriteFrame* face = cache.getSpriteFrameByName("rfn_1250");
    ASSERT_NE(face, nullptr);
    // Counted after the first item. The second has the same value, 1250, but a different second
    // argument, so an equal count shows the face depends on the value alone.
    const std::size_t frames = cache.getSpriteFrameCount();
    auto second = stage.items->createSpinItemFromSimulationTile({ruby, 1, false}, 3, 1250);
    EXPECT_EQ(cache.getSpriteFrameCount(), frames) << "reused, not drawn again";
    EXPECT_EQ(first->getSpriteFrame(), face);
    EXPECT_EQ(second->getSpriteFrame(), face);
    EXPECT_NE(dynamic_cast<RubySpinItem*>(first.get()), nullptr);
    // Scale times the frame's unscaled width is the width on the reel, so this holds whatever size
    // the face was drawn at.
    EXPECT_FLOAT_EQ(first->getScaleX() * face->getOriginalSize().width,
                    stage.structure->getCellSize().width)
        << "a cell wide";

    auto bare = stage.items->createSpinItemFromSimulationTile({ruby, 1, false}, 0, 0);
    ASSERT_NE(cache.getSpriteFrameByName("rfn_0"), nullptr);
    EXPECT_EQ(bare->getSpriteFrame(), cache.getSpriteFrameByName("rfn_0"));

    // The collect pulse: four times to 0.7 and back, then at rest at its scale.
    auto* pulsing = dynamic_cast<RubySpinItem*>(first.get());
    stage.layout->addChild(first);
    const float scale = pulsing->getScaleX();
    pulsing->runScaleAnimation();
    // One pulse lasts 0.6 s, so 0.3 s is its low point.
    stage.step(0.3f);
    EXPECT_NEAR(pulsing->getScaleX(), scale * 0.7f, scale * 0.02f);
    // Four pulses take 2.4 s. With the 0.3 s already spent this reaches 2.7 s, past the end, so
    // the scale must be back and no action may be left running.
    stage.step(4 * 0.6f);
    EXPECT_FLOAT_EQ(pulsing->getScaleX(), scale);
    EXPECT_EQ(pulsing->getNumberOfRunningActions(), 0u);
}

TEST(SpinItems, SingleStacksScrollAsSingleCellsAndStacksAsOneAnchoredItem) {
    ReelsStage stage(2);
    // The fixed seed makes the six spins repeatable; the closing checks need both kinds of tile to
    // scroll by.
    RandomNumberGenerator::seed(77);
    int singles = 0;
    int stacks = 0;
    for (int spin = 0; spin < 6; ++spin) {
        stage.startSpin();
        for (int frame = 0; frame < 150; ++frame) {  // the spinning part: filler only
            stage.director.step(reels_test::FRAME);
            for (const auto& reel : stage.reels) {
                for (const SpinItem* item : reel->getSpinItems()) {
                    const SlotTile* tile = item->getTile();
                    if (tile->extraFlags.stackedSingle) {
                        EXPECT_EQ(item->getHeight(), 1);
                        ++singles;
                    }
                    // The anchor is the middle of the bottom cell: for height 3 it is 1 / (2 * 3),
                    // a sixth of the item, which is half a cell up. Stacked tiles of height 1 are
                    // left out.
                    if (tile->extraFlags.stacked && item->getHeight() > 1) {
                        EXPECT_FLOAT_EQ(item->getAnchorPoint().y,
                                        1.0f / (2.0f * static_cast<float>(item->getHeight())));
                        ++stacks;
                    }
                }
            }
        }
        // Lets the reels land before the next startSpin(), so spins never overlap.
        stage.runUntilSpinEnded();
    }
    // Without these two counts the loop would also pass if no such tile had ever appeared.
    EXPECT_GT(singles, 0);
    EXPECT_GT(stacks, 0);
}

TEST(SpinItems, FramesAreNamedByTileHeightAndMultiplier) {
    SlotTile seven;
    seven.id = 7;
    EXPECT_EQ(SpinItemFactory::frameNameFor({&seven, 1, false}), "7_item.png");
    seven.extraFlags.stacked = std::make_shared<StackedExtraFlag>();
    EXPECT_EQ(SpinItemFactory::frameNameFor({&seven, 3, false}), "7_item_3.png");
    // The stack flag goes first, so the multiplier's part of the name is checked on its own.
    seven.extraFlags.stacked.reset();
    seven.extraFlags.multiplier = std::make_shared<MultiplierExtraFlag>();
    seven.extraFlags.multiplier->value = 2;
    EXPECT_EQ(SpinItemFactory::frameNameFor({&seven, 1, true}), "7_item_x2.png");
    // The tile still carries its multiplier of 2; the false third field alone keeps it out of the
    // name.
    EXPECT_EQ(SpinItemFactory::frameNameFor({&seven, 1, false}), "7_item.png");
}

TEST(SpinItems, AStickyTileThatBouncesOffTheEdgeGoesThereAndBackInOneMoveTime) {
    ReelsStage stage(2);
    // A move is expected to last 0.2 s per reel, and both legs of a bounce share that total.
    const float total = 0.2f * static_cast<float>(stage.reelCount());
    engine::RefPtr<engine::Node> node = engine::Node::create();
    stage.layout->addChild(node);
    node->setPosition(420.0f, 0.0f);
    StickyDisplacement bounced;
    bounced.wrapped = true;
    bounced.step = 1;
    // From 420 right to the edge at 500 (80), then back to 340 (160): a third of the time out.
    node->runAction(stage.grid->createMoveAction(bounced, {100.0f, 500.0f}, 420.0f, 340.0f, false));
    stage.step(total / 3.0f);
    EXPECT_NEAR(node->getPositionX(), 500.0f, 2.0f);
    // The extra 0.05 s carries the move past its end, so the tight tolerance tests the resting
    // place.
    stage.step(total * 2.0f / 3.0f + 0.05f);
    EXPECT_NEAR(node->getPositionX(), 340.0f, 0.01f);

    // Rows grow downwards: a positive row step bounces off the bottom bound (the second).
    node->setPosition(0.0f, 300.0f);
    // From 300 to the bound at 100 is 200, then 400 back to 500: 600 in all, so the turn again
    // comes after a third of the time.
    node->runAction(stage.grid->createMoveAction(bounced, {700.0f, 100.0f}, 300.0f, 500.0f, true));
    stage.step(total / 3.0f);
    EXPECT_NEAR(node->getPositionY(), 100.0f, 2.0f);
    stage.step(total * 2.0f / 3.0f + 0.05f);
    EXPECT_NEAR(node->getPositionY(), 500.0f, 0.01f);

    // A displacement left at its defaults goes straight to the target. The node's x is still 0
    // from the vertical case, which matches the start passed in.
    StickyDisplacement plain;
    node->runAction(stage.grid->createMoveAction(plain, {100.0f, 500.0f}, 0.0f, 256.0f, false));
    stage.step(total + 0.05f);
    EXPECT_NEAR(node->getPositionX(), 256.0f, 0.01f);
}

}  // namespace

namespace {

TEST(SpinItems, AMissingPictureGivesABlankItemOfItsCellsReportedOnce) {
    ReelsStage stage(2);
    const SlotTile* cart = tileWithId(stage, 4);
    ASSERT_NE(cart, nullptr);
    ASSERT_TRUE(cart->extraFlags.stacked);
    const SimulationTile tall{cart, 5, false};  // no "4_item_5.png" is drawn
    auto first = stage.items->createSpinItemFromSimulationTile(tall, 0, 0);
    // Counted after the first item, so it does not matter whether this name was reported earlier;
    // the second item must add nothing.
    const std::size_t reported = MissingContent::reportedCount();
    auto second = stage.items->createSpinItemFromSimulationTile(tall, 1, 0);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(MissingContent::reportedCount(), reported);
    EXPECT_TRUE(MissingContent::wasReported("tile picture", "4_item_5.png"));
    EXPECT_EQ(first->getSpriteFrame(), nullptr);
    EXPECT_EQ(first->getHeight(), 5);
    // With no picture to measure, the size comes from the cell: five cell heights.
    EXPECT_FLOAT_EQ(first->getContentSize().height, 5.0f * stage.structure->getCellSize().height);
    stage.layout->addChild(first);
    stage.screenshot();  // drawing a blank item is harmless
}

}  // namespace
