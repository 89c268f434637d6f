/*
 * Steps a director by hand through a win border made of line and corner frames, checking where its
 * cells sit, when their views show and what happens when its sheet is absent. glowBorder() puts
 * the frames into the shared sprite frame cache, so it has to run before a view is created from
 * its data. TearDown empties that cache again, so frames do not leak from one test to the next.
 */
#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/reels/CircularWinBorderAnimationView.h"
#include "game/reels/MissingContent.h"

namespace {

constexpr float FRAME = 1.0f / 240.0f;

// A border sheet made in memory: line frames "Glow_l_<n>.png" and corners "Glow_c_<n>.png".
CircularWinBorderAnimationData glowBorder() {
    CircularWinBorderAnimationData data;
    data.id = 1;
    data.lineBeginFrameCount = 4;
    data.lineEndingFrameCount = 4;
    data.curveBeginFrameCount = 6;
    data.curveEndingFrameCount = 6;
    data.animationName = "Glow";
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    // Twelve frames of each kind cover the larger need, 6 + 6 for a corner; a line has 4 + 4.
    for (const char* kind : {"_l_", "_c_"}) {
        for (int n = 1; n <= 12; ++n) {
            const std::string name = "Glow" + std::string(kind) + std::to_string(n) + ".png";
            // The third colour channel rises with n, so each frame of a kind has its own colour.
            // The largest value, 12 * 20 = 240, still fits a byte.
            auto texture = engine::Texture::create(
                engine::Image::filled(64, 64, 255, 255, static_cast<std::uint8_t>(n * 20), 255),
                name);
            cache.addSpriteFrame(engine::SpriteFrame::createWithTexture(texture), name);
        }
    }
    return data;
}

// Which of a cell's four views is showing: first line, second line, first and second corner.
std::vector<bool> shown(const CircularWinBorderSpinItemView* cell) {
    std::vector<bool> visible;
    // The flags come out in child order, so the indices used by the tests depend on the order in
    // which a cell adds its views.
    for (const auto& child : cell->getChildren()) {
        visible.push_back(child->isVisible());
    }
    return visible;
}

class WinBorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = engine::Scene::create();
        director.runWithScene(scene);
    }
    void TearDown() override { engine::SpriteFrameCache::getInstance().removeSpriteFrames(); }
    void steps(float seconds) {
        // Half a frame of slack keeps rounding in t from adding a step: a request for 3 * FRAME
        // gives exactly three.
        for (float t = 0.0f; t + FRAME * 0.5f < seconds; t += FRAME) {
            director.step(FRAME);
        }
    }
    engine::Director director;
    engine::RefPtr<engine::Scene> scene;
};

TEST_F(WinBorderTest, HalfABorderTakesTheWholeDurationAndTurnsTheCornerOnTime) {
    const CircularWinBorderAnimationData data = glowBorder();
    // For a single cell the border counts 8 + 12 + 6 = 26 frames, so a duration of 1 s gives 1/26
    // s each.
    const float d = CircularWinBorderAnimationView::frameDelayFor(data, 1.0f, 1, 1);
    EXPECT_FLOAT_EQ(d, 1.0f / (2 * 4 + 12 + 6));

    auto view =
        CircularWinBorderAnimationView::create(data, 1.0f, engine::Size(256, 256), 1, 1, false);
    ASSERT_TRUE(view);
    scene->addChild(view);
    // The 64-point frame is stretched over the 256-point cell and enlarged by 1.1: 1.1 * 4 = 4.4.
    EXPECT_FLOAT_EQ(view->getScale(), 1.1f * 256.0f / 64.0f);
    const CircularWinBorderSpinItemView* cell = view->getCell(0, 0);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->getChildren().size(), 4u);
    view->playAnimation();

    director.step(FRAME);
    EXPECT_EQ(shown(cell), (std::vector<bool>{true, false, false, false})) << "bottom edge";
    // Top-right corner (the second corner view) starts after (4 + 6 + 4) frames.
    const float topRight = (4 + 6 + 4) * d;
    // The corner is due at 14/26 s, about 0.538 s. One frame has already been stepped, so this
    // stops just over a frame short of it, and the three frames that follow pass it.
    steps(topRight - 2 * FRAME);
    EXPECT_FALSE(shown(cell)[3]);
    steps(3 * FRAME);
    EXPECT_TRUE(shown(cell)[3]);
    // Played once: after the duration everything has hidden itself.
    steps(1.0f - topRight + 0.05f);
    EXPECT_EQ(shown(cell), (std::vector<bool>{false, false, false, false}));

    view->stopAnimation();
    EXPECT_EQ(view->getChildrenCount(), 0u) << "stopped cells leave";
}

TEST_F(WinBorderTest, AStackOfThreeGetsThreeRowsCentredOnItsMiddle) {
    const CircularWinBorderAnimationData data = glowBorder();
    auto view =
        CircularWinBorderAnimationView::create(data, 1.0f, engine::Size(64, 64), 3, 1, true);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getRows(), 3);
    // Cells tile the span: bottom-left corners at -1.5, -0.5 and 0.5 cell heights.
    EXPECT_EQ(view->getCell(0, 0)->getPosition(), engine::Vec2(-32.0f, -96.0f));
    // Row 0 is the lowest, at -1.5 * 64 = -96, so row 2 lies two cells higher at 32. The single
    // column is centred too, which puts its left edge at -32.
    EXPECT_EQ(view->getCell(2, 0)->getPosition(), engine::Vec2(-32.0f, 32.0f));
    // Rows count from 0, so 3 is already outside and gives null.
    EXPECT_EQ(view->getCell(3, 0), nullptr);
}

TEST_F(WinBorderTest, AMissingSheetPlaysNothingAndIsReportedOnce) {
    CircularWinBorderAnimationData data;
    data.lineBeginFrameCount = 2;
    data.curveBeginFrameCount = 2;
    data.animationName = "NotDrawnYet";
    // One absent sheet can mean several absent frame names, so the test asks for some new reports
    // from the first view and none from the second.
    const std::size_t before = MissingContent::reportedCount();
    auto first =
        CircularWinBorderAnimationView::create(data, 1.0f, engine::Size(64, 64), 1, 2, false);
    const std::size_t afterFirst = MissingContent::reportedCount();
    auto second =
        CircularWinBorderAnimationView::create(data, 1.0f, engine::Size(64, 64), 1, 2, false);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_GT(afterFirst, before);
    EXPECT_EQ(MissingContent::reportedCount(), afterFirst) << "each name once";
    scene->addChild(first);
    first->playAnimation();
    // Runs past the 1 s duration, so playing to the end and stopping are both tried without any
    // frames.
    steps(1.2f);
    first->stopAnimation();
}

}  // namespace
