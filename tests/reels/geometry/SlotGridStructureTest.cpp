/*
 * Builds reel rectangles and tile pictures in memory and checks the geometry worked out from them:
 * the cell size from a picture, the grid edges from the rectangles, and the row centres from both.
 * SetUp adds the frames before a grid is made, because a grid that cannot find its picture takes a
 * fallback cell size. TearDown empties the shared cache. The last test covers an absent picture
 * and an absent rectangle.
 */
#include "game/reels/SlotGridStructure.h"

#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/sprites/SpriteFrameCache.h"

namespace {

// A reel layout as the level files give it: one rectangle per reel, 200 x 600 points each,
// 220 points apart, the first at x = 100, y = 50.
engine::RefPtr<engine::Node> reelLayout(int reels) {
    engine::RefPtr<engine::Node> layout = engine::Node::create();
    for (int i = 0; i < reels; ++i) {
        engine::RefPtr<engine::Node> rect = engine::Node::create();
        // The grid looks its rectangles up by this name, numbered from 0.
        rect->setName("reelRect" + std::to_string(i));
        // With the anchor in the bottom-left corner, the position is that corner: reel 1 covers x
        // from 320 to 520 and y from 50 to 650.
        rect->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        rect->setContentSize(engine::Size(200.0f, 600.0f));
        rect->setPosition(100.0f + 220.0f * static_cast<float>(i), 50.0f);
        layout->addChild(rect);
    }
    return layout;
}

void addFrame(const std::string& name, int width, int height) {
    engine::RefPtr<engine::Texture> texture =
        engine::Texture::create(engine::Image::filled(width, height, 255, 255, 255, 255), name);
    engine::SpriteFrameCache::getInstance().addSpriteFrame(
        engine::SpriteFrame::createWithTexture(texture), name);
}

SlotTile plainTile(int id) {
    SlotTile tile;
    tile.id = id;
    return tile;
}

// Sets exactly one of the two stack flags; single decides which one receives the heights.
SlotTile stackedTile(int id, std::vector<int> heights, bool single) {
    SlotTile tile = plainTile(id);
    if (single) {
        tile.extraFlags.stackedSingle = std::make_shared<StackedSingleExtraFlag>();
        tile.extraFlags.stackedSingle->heights = std::move(heights);
    } else {
        tile.extraFlags.stacked = std::make_shared<StackedExtraFlag>();
        tile.extraFlags.stacked->heights = std::move(heights);
    }
    return tile;
}

class SlotGridStructureTest : public ::testing::Test {
protected:
    void SetUp() override {
        addFrame("91_item.png", 180, 150);
        // Tile 92 has a picture for height 1 only and none under the plain name, so its size is
        // found only when the height is part of the name.
        addFrame("92_item_1.png", 170, 140);
    }
    void TearDown() override { engine::SpriteFrameCache::getInstance().removeSpriteFrames(); }
    engine::Director director;
};

TEST_F(SlotGridStructureTest, GeometryOfEachReelFollowsItsRectangleAndTheCell) {
    engine::RefPtr<engine::Node> layout = reelLayout(3);
    const std::vector<int> rows{3, 4, 3};
    const std::vector<SlotTile> tiles{plainTile(91)};
    SlotGridStructure grid(layout.get(), rows, tiles);

    // The cell takes the picture's size, 180 x 150, and not the reel's width of 200.
    EXPECT_EQ(grid.getCellSize().width, 180.0f);
    EXPECT_EQ(grid.getCellSize().height, 150.0f);
    EXPECT_EQ(grid.getGridLeftEdgeX(), 100.0f);
    EXPECT_EQ(grid.getGridRightEdgeX(), 100.0f + 440.0f + 200.0f);
    EXPECT_EQ(grid.getGridTopEgdeY(), 650.0f);
    EXPECT_EQ(grid.getGridBottomEgdeY(), 50.0f);

    const std::vector<SpinlineData> data = grid.getSpinlineData();
    ASSERT_EQ(data.size(), 3u);
    // Three rows of 150 in 600: the bottom row's centre sits (600 - 300) / 2 up.
    EXPECT_EQ(data[0].firstRowY, 150.0f);
    EXPECT_EQ(data[0].aboveTopRowY, 600.0f);
    // Four rows of 150 fill the 600 exactly, so the lowest centre is half a cell up, at 75. Each
    // further row adds 150, and the fifth offset, 675, is the cell above the top row.
    EXPECT_EQ(data[1].firstRowY, 75.0f);
    EXPECT_EQ(data[1].aboveTopRowY, 675.0f);
    EXPECT_EQ(data[1].rowOffsets, (std::vector<float>{75, 225, 375, 525, 675}));
    EXPECT_EQ(data[2].centerX, 540.0f + 100.0f);
    EXPECT_EQ(data[2].bottomY, 50.0f);

    const auto& matrix = grid.getGridPositionMatrix();
    const auto& inverted = grid.getInvertedGridPositionMatrix();
    ASSERT_EQ(matrix[1].size(), 5u) << "rows plus the cell above";
    // The inverted matrix leaves out the cell above, so it has one entry for each visible row.
    ASSERT_EQ(inverted[1].size(), 4u);
    EXPECT_EQ(inverted[1][0], engine::Vec2(420.0f, 50.0f + 525.0f)) << "row 0 is the top row";
    // Spinline offsets are measured from the reel's bottom, while these positions include the
    // rectangle's own place: y is 50 + 75, and x is 320 plus half of 200.
    EXPECT_EQ(inverted[1][3], engine::Vec2(420.0f, 50.0f + 75.0f));
    EXPECT_EQ(matrix[1][4], engine::Vec2(420.0f, 50.0f + 675.0f));
}

TEST_F(SlotGridStructureTest, TheCellComesFromTheFirstTileThatCanShowAsOneCell) {
    const std::vector<SlotTile> tiles{stackedTile(90, {2, 3}, false), stackedTile(93, {1, 2}, true),
                                      stackedTile(92, {1, 3}, false)};
    // Tile 90 has no height of 1 and is passed over. Tile 93 shows as single cells, so it wins
    // with the plain name. Only the name is worked out here; no picture of 93 is needed.
    EXPECT_EQ(SlotGridStructure::cellFrameName(tiles), "93_item.png");
    const std::vector<SlotTile> stackedFirst{stackedTile(92, {1, 3}, false), plainTile(91)};
    // Tile 92 may be one cell high, so it is taken before the plain tile behind it, with the
    // height in its name.
    EXPECT_EQ(SlotGridStructure::cellFrameName(stackedFirst), "92_item_1.png");

    engine::RefPtr<engine::Node> layout = reelLayout(2);
    SlotGridStructure grid(layout.get(), {3, 3}, stackedFirst);
    EXPECT_EQ(grid.getCellSize().width, 170.0f);
    EXPECT_EQ(grid.getCellSize().height, 140.0f);
}

TEST_F(SlotGridStructureTest, MissingPictureOrRectangleStillGivesAUsableGrid) {
    engine::RefPtr<engine::Node> layout = reelLayout(2);
    SlotGridStructure noPicture(layout.get(), {3, 3}, {plainTile(404)});
    EXPECT_EQ(noPicture.getCellSize().width, 200.0f);
    EXPECT_EQ(noPicture.getCellSize().height, 200.0f);

    SlotGridStructure missingReel(layout.get(), {3, 3, 3}, {plainTile(91)});
    // Three reels are asked of a layout with two rectangles. The absent one keeps its entry, so
    // indices still match reel numbers, and the right edge, taken from the last reel, becomes 0.
    EXPECT_EQ(missingReel.getSpinlineData().size(), 3u);
    EXPECT_EQ(missingReel.getGridRightEdgeX(), 0.0f) << "reelRect2 is missing";
}

}  // namespace
