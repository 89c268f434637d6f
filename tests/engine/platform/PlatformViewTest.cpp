/*
 * Runs a small scene through a PlatformView, once headless and once in a window, and checks the
 * pixels of the captured frame. The calls follow a fixed order: create the view, attach the
 * director so that it learns the frame size, set the design size, build and run the scene, then
 * run a limited number of frames and capture the last. Both paths share the same scene and the
 * same pixel check, so they are held to the same picture.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/PlatformView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// A scene whose left half is red over a blue clear colour, and a counter of its updates.
RefPtr<Scene> halfRedScene(Director& director) {
    RefPtr<Scene> scene = Scene::create();
    // The visible size depends on the design resolution, so the caller must set that first; with
    // 2048x1152 on a 320x180 frame the layer is 1024 units wide and covers pixel columns 0 to 159.
    const Size size = director.getVisibleSize();
    scene->addChild(LayerColor::create(Color4B{255, 0, 0, 255}, size.width * 0.5f, size.height));
    return scene;
}

void expectHalfRed(const Image& image) {
    ASSERT_FALSE(image.empty());
    // Samples the middle of each half, well away from the edge between the colours: at 320x180
    // these are pixels (80, 90) and (240, 90).
    const std::uint8_t* left = image.pixel(image.width / 4, image.height / 2);
    const std::uint8_t* right = image.pixel(image.width * 3 / 4, image.height / 2);
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[2], 0);
    EXPECT_EQ(right[0], 0);
    EXPECT_EQ(right[2], 255);
}

TEST(PlatformViewTest, HeadlessRunsStepTheDirectorAndDrawEachFrame) {
    Director director;
    PlatformOptions options;
    options.headless = true;
    options.width = 320;
    options.height = 180;
    options.clearColor = Color4B{0, 0, 255, 255};
    std::string error;
    std::unique_ptr<PlatformView> view = PlatformView::create(options, &error);
    ASSERT_TRUE(view) << error;
    view->attach(director);
    EXPECT_EQ(director.getFrameSize(), Size(320, 180));
    director.setDesignResolutionSize(2048, 1152, ResolutionPolicy::FixedHeight);
    director.runWithScene(halfRedScene(director));

    RunOptions run;
    run.maxFrames = 3;
    std::uint64_t seen = 0;
    // Frames are numbered from 1, so after three frames the last number seen equals the count that
    // run() returns.
    run.afterFrame = [&](std::uint64_t frame) { seen = frame; };
    EXPECT_EQ(view->run(director, run), 3u);
    EXPECT_EQ(seen, 3u);
    EXPECT_EQ(director.getTotalFrames(), 3u);
    std::optional<Image> frame = view->captureFrame(&error);
    ASSERT_TRUE(frame) << error;
    expectHalfRed(*frame);

    director.end();
    EXPECT_EQ(view->run(director, run), 0u) << "an ended director runs no frame";
}

// SDL reads the driver variable when its video part starts, so it has to be set before the view is
// created. Leaving headless unset is what asks for a window.
TEST(PlatformViewTest, AWindowOnSdlsDummyDriverDrawsTheSameFrame) {
    // No display here: SDL's dummy video driver gives a window with a software surface.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    Director director;
    PlatformOptions options;
    options.width = 320;
    options.height = 180;
    options.clearColor = Color4B{0, 0, 255, 255};
    std::string error;
    std::unique_ptr<PlatformView> view = PlatformView::create(options, &error);
    if (!view) {
        GTEST_SKIP() << "SDL has no dummy video driver here: " << error;
    }
    view->attach(director);
    director.setDesignResolutionSize(2048, 1152, ResolutionPolicy::FixedHeight);
    director.runWithScene(halfRedScene(director));
    RunOptions run;
    run.maxFrames = 2;
    run.afterFrame = [](std::uint64_t) {};
    EXPECT_EQ(view->run(director, run), 2u);
    std::optional<Image> frame = view->captureFrame(&error);
    ASSERT_TRUE(frame) << error;
    EXPECT_EQ(frame->width, 320);
    expectHalfRed(*frame);
}

TEST(PlatformViewTest, ImpossibleSizesAreRefusedWithAMessage) {
    PlatformOptions options;
    options.headless = true;
    // The height keeps its default, which is where the 720 in the expected message comes from.
    options.width = 0;
    std::string error;
    EXPECT_FALSE(PlatformView::create(options, &error));
    EXPECT_NE(error.find("0x720"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
