// Each packaged machine's reels show exactly their rows: once a spin has settled, no part of a
// cell above or below the rows shows through a reel's window, and every row cell shows whole.
// The machine's backdrop lies behind the reels and covers the screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/sprites/Sprite.h"
#include "game/reels/SpinItem.h"
#include "game/reels/SpinLine.h"
#include "tests/scene/SceneHarness.h"

namespace {

class ReelWindowTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ReelWindowTest, ASettledReelShowsItsRowsAndNothingOfTheCellsAroundThem) {
    SceneHarness game(GetParam(), 7);
    ASSERT_TRUE(game.started);
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }));
    game.tapSpin();
    ASSERT_TRUE(game.runUntil([&] { return !game.ready(); }, 2.0f));
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }));

    for (SpinLine* reel : game.grid().getSpinLines()) {
        ASSERT_NE(reel, nullptr);
        ASSERT_EQ(reel->getState(), SpinLine::IDLE);
        // The window is the reel's clipping rectangle: from the reel's foot up to the height
        // of its rectangle in the grid layout.
        const engine::Node* rect =
            reel->getParent()->getChildByName("reelRect" + std::to_string(reel->getReelIndex()));
        ASSERT_NE(rect, nullptr);
        const float window = rect->getContentSize().height;
        int shown = 0;
        for (const SpinItem* item : reel->getSpinItems()) {
            const float cell = item->getContentSize().height * item->getScaleY() /
                               static_cast<float>(item->getHeight());
            for (int k = 0; k < item->getHeight(); ++k) {
                const float bottom = item->getPositionY() + cell * (static_cast<float>(k) - 0.5f);
                const float top = bottom + cell;
                if (top <= 0.5f || bottom >= window - 0.5f) {
                    continue;  // wholly outside the window: clipped away
                }
                EXPECT_GE(bottom, -0.5f) << GetParam() << " reel " << reel->getReelIndex()
                                         << ": part of a cell shows under the rows";
                EXPECT_LE(top, window + 0.5f) << GetParam() << " reel " << reel->getReelIndex()
                                              << ": part of a cell shows over the rows";
                ++shown;
            }
        }
        EXPECT_EQ(shown, reel->getRowCount()) << GetParam() << " reel " << reel->getReelIndex();
    }
}

TEST_P(ReelWindowTest, TheMachinesBackdropIsBehindTheReelsAndCoversTheScreen) {
    SceneHarness game(GetParam(), 7);
    ASSERT_TRUE(game.started);
    game.frames(2);
    engine::Node* backdrop = game.scene().getDescendantByName("levelBackground");
    ASSERT_NE(backdrop, nullptr) << GetParam();
    auto* sprite = dynamic_cast<engine::Sprite*>(backdrop);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getTexture(), nullptr) << GetParam() << ": the backdrop picture is missing";
    const engine::Size size = backdrop->getContentSize();
    const engine::Vec2 low = backdrop->convertToWorldSpace(engine::Vec2(0.0f, 0.0f));
    const engine::Vec2 high = backdrop->convertToWorldSpace(engine::Vec2(size.width, size.height));
    const engine::Vec2 origin = game.director().getVisibleOrigin();
    const engine::Size visible = game.director().getVisibleSize();
    EXPECT_LE(low.x, origin.x + 0.5f);
    EXPECT_LE(low.y, origin.y + 0.5f);
    EXPECT_GE(high.x, origin.x + visible.width - 0.5f);
    EXPECT_GE(high.y, origin.y + visible.height - 0.5f);
    // Drawn before (under) the reels.
    engine::Node* reels = game.scene().getDescendantByName("slotgrid");
    ASSERT_NE(reels, nullptr);
    ASSERT_EQ(reels->getParent(), backdrop->getParent());
    EXPECT_LT(backdrop->getLocalZOrder(), reels->getLocalZOrder());
}

INSTANTIATE_TEST_SUITE_P(PackagedMachines, ReelWindowTest,
                         ::testing::Values("level0", "level1", "level2", "level3"));

}  // namespace
