/*
 * Runs a touch-blocking loading overlay inside a live scene and checks three things: which touches
 * get past it, how its wheel turns frame by frame, and what it paints. The fixture puts a button
 * and a touch listener under the overlay, and their counters show whether a tap leaked through.
 * Time advances through explicit fixed-length steps, so the wheel's angle can be predicted
 * exactly. The drawing test bypasses the director and renders a separate scene into an offscreen
 * canvas whose pixels it reads back.
 */
#include "game/app/CommonLoadingLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/files/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/Button.h"

using engine::RefPtr;

namespace {

// Added in SetUp and taken out in TearDown because FileUtils is a shared instance: a path left
// behind would still be there for later tests.
const std::string PICTURES = std::string(SLOTS_CONTENT_DIR) + "/gfx/HDR/ui";
const engine::Color4B OVERLAY{0, 2, 12, 180};
// At this step length 15 steps make a quarter of a second, which is half a turn of the wheel.
constexpr float FRAME = 1.0f / 60.0f;

// A running scene under the test's own director, with the generated pictures reachable and
// something below the overlay that records every touch it hears.
class LoadingLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance().addSearchPath(PICTURES, true);
        scene = engine::Scene::create();
        director.runWithScene(scene);

        button = engine::Button::create();
        button->setContentSize(engine::Size(400, 200));
        button->setPosition(1024, 576);
        button->addClickEventListener([this](engine::Widget*) { ++buttonClicks; });
        scene->addChild(button);

        engine::TouchListener below;
        below.onTouchBegan = [this](engine::Touch&, engine::EventTouch&) {
            ++touchesBelow;
            return true;
        };
        scene->getEventDispatcher().addTouchListener(below, 0);
    }
    void TearDown() override { engine::FileUtils::getInstance().removeSearchPath(PICTURES); }

    // Began and ended carry the same touch id and the same point, so the pair forms one complete
    // press; the button's click count depends on both arriving.
    void tap(float x, float y) {
        director.getEventDispatcher().dispatchTouchBegan(1, {x, y});
        director.getEventDispatcher().dispatchTouchEnded(1, {x, y});
    }
    void steps(int count) {
        for (int i = 0; i < count; ++i) {
            director.step(FRAME);
        }
    }

    // Declared before the scene and the button, so it is destroyed after both of them have been
    // released.
    engine::Director director;
    RefPtr<engine::Scene> scene;
    RefPtr<engine::Button> button;
    int buttonClicks = 0;
    int touchesBelow = 0;
};

TEST_F(LoadingLayerTest, SwallowsEveryTouchOnlyWhileOnScreen) {
    RefPtr<CommonLoadingLayer> layer = CommonLoadingLayer::create(OVERLAY);
    ASSERT_TRUE(layer);
    EXPECT_FALSE(layer->isSwallowingTouches()) << "not on screen yet";
    scene->addChild(layer);
    EXPECT_TRUE(layer->isSwallowingTouches());

    // Covers the button's centre, two opposite corners of the 2048 by 1152 window, and a point off
    // the centre, so a blocker smaller than the window would be noticed.
    for (const engine::Vec2& at : {engine::Vec2(1024, 576), engine::Vec2(5, 5),
                                   engine::Vec2(2040, 1150), engine::Vec2(1100, 600)}) {
        tap(at.x, at.y);
    }
    EXPECT_EQ(buttonClicks, 0);
    EXPECT_EQ(touchesBelow, 0);

    layer->removeFromParent();
    EXPECT_FALSE(layer->isSwallowingTouches());
    tap(1024, 576);
    EXPECT_EQ(buttonClicks, 1) << "the button under the removed overlay is pressable again";
    tap(5, 5);
    // One, not two: the tap on the button just before was taken by the button and never reached
    // this listener.
    EXPECT_EQ(touchesBelow, 1);

    // Shown again, it blocks again.
    scene->addChild(layer);
    tap(1024, 576);
    tap(5, 5);
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(touchesBelow, 1);
}

// The retry button joins the scene after the overlay and so sits above it. Its own tap must
// arrive, while the tap at the centre misses it and has to stop at the overlay.
TEST_F(LoadingLayerTest, AWidgetShownAboveTheOverlayStillHearsItsTouches) {
    scene->addChild(CommonLoadingLayer::create(OVERLAY));
    RefPtr<engine::Button> retry = engine::Button::create();
    retry->setContentSize(engine::Size(200, 100));
    retry->setPosition(300, 300);
    int retries = 0;
    retry->addClickEventListener([&](engine::Widget*) { ++retries; });
    scene->addChild(retry);

    tap(300, 300);
    tap(1024, 576);
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(buttonClicks, 0);
    EXPECT_EQ(touchesBelow, 0);
}

// One turn in half a second is 720 degrees a second, or 12 degrees a step. So 15 steps give 180,
// 30 give 360 and 36 give 432, which is 72 after the modulo. The wheel is a plain pointer, valid
// while the layer is held.
TEST_F(LoadingLayerTest, TheWheelTurnsOnceEveryHalfSecondAtTheCentre) {
    RefPtr<CommonLoadingLayer> layer = CommonLoadingLayer::create(OVERLAY);
    engine::Sprite* wheel = layer->getLoadingSprite();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->getPosition(), engine::Vec2(1024, 576));
    scene->addChild(layer);

    steps(15);
    EXPECT_NEAR(wheel->getRotation(), 180.0f, 0.01f);
    steps(15);
    EXPECT_NEAR(std::fmod(wheel->getRotation(), 360.0f), 0.0f, 0.01f);
    steps(6);
    EXPECT_NEAR(std::fmod(wheel->getRotation(), 360.0f), 72.0f, 0.01f) << "and goes on turning";

    // Off screen it holds still, and turns on when shown again, whether it was taken away
    // with its actions cleaned up or only set aside.
    for (bool cleanup : {true, false}) {
        layer->removeFromParentAndCleanup(cleanup);
        const float held = wheel->getRotation();
        steps(10);
        // Compared exactly, without a tolerance, since no rotation at all may be applied while the
        // layer is out of the scene.
        EXPECT_EQ(wheel->getRotation(), held) << cleanup;
        scene->addChild(layer);
        steps(15);
        // Adding 360 before the modulo keeps the difference positive if the angle wraps: held at
        // 252 and now at 72 gives -180 + 360 = 180.
        EXPECT_NEAR(std::fmod(wheel->getRotation() - held + 360.0f, 360.0f), 180.0f, 0.01f)
            << cleanup;
    }
}

TEST_F(LoadingLayerTest, DrawsTheColourOverTheWholeWindowWithTheWheelInTheMiddle) {
    auto renderer = engine::OffscreenRenderer::create(2048, 1152);
    ASSERT_TRUE(renderer);
    RefPtr<engine::Scene> frame = engine::Scene::create();
    frame->addChild(CommonLoadingLayer::create(OVERLAY));
    renderer->getCanvas().beginFrame(engine::Color4B{0, 0, 0, 255});
    renderer->getCanvas().drawSubtree(*frame, engine::AffineTransform::identity());
    renderer->getCanvas().endFrame();
    const engine::Image image = renderer->readPixels().value_or(engine::Image());
    ASSERT_EQ(image.width, 2048);

    // 180/255 of (0, 2, 12) over black.
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{2045, 1149}, std::pair{700, 576}}) {
        const std::uint8_t* p = image.pixel(x, y);
        EXPECT_EQ(p[0], 0) << x << "," << y;
        // The exact results are 2 * 180 / 255 = 1.41 and 12 * 180 / 255 = 8.47, so a tolerance of
        // 1 accepts rounding either way.
        EXPECT_NEAR(p[1], 1, 1) << x << "," << y;
        EXPECT_NEAR(p[2], 8, 1) << x << "," << y;
    }
    int wheelPixels = 0;
    for (int y = 576 - 80; y < 576 + 80; ++y) {
        for (int x = 1024 - 80; x < 1024 + 80; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            // The overlay alone leaves red at 0 and green near 1, so a value above 40 has to come
            // from the wheel. The square scanned holds 160 * 160 = 25600 pixels, of which 500 is
            // about 2 percent.
            wheelPixels += (p[0] > 40 || p[1] > 40) ? 1 : 0;
        }
    }
    EXPECT_GT(wheelPixels, 500) << "the wheel is drawn at the centre";
}

TEST_F(LoadingLayerTest, AMissingWheelPictureIsReportedAndTheLayerStillBlocks) {
    // Must come before create, because that is when the picture is looked up; the error output is
    // captured around that same call.
    engine::FileUtils::getInstance().removeSearchPath(PICTURES);
    ::testing::internal::CaptureStderr();
    RefPtr<CommonLoadingLayer> layer = CommonLoadingLayer::create(OVERLAY);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->getLoadingSprite(), nullptr);
    EXPECT_NE(log.find("\"common_loading.png\""), std::string::npos) << log;

    scene->addChild(layer);
    // Runs frames with no wheel present, so updating the layer must not depend on the sprite
    // existing.
    steps(20);
    tap(1024, 576);
    EXPECT_EQ(buttonClicks, 0);
    EXPECT_EQ(touchesBelow, 0);
}

}  // namespace
