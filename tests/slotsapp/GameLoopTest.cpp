/*
 * Runs the game loop on a headless view and checks when it stops, how much time it feeds to the
 * scene, which screenshots it writes and how taps reach nodes. The fixture connects a view, a
 * director and a running scene; each loop test fills in GameLoopSettings, calls runGameLoop and
 * reads the returned frame count, the files or the error stream. The last two tests skip the loop
 * and use the point conversion and tap helpers directly.
 */
#include "game/app/GameLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/events/EventDispatcher.h"
#include "engine/platform/PlatformView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

namespace fs = std::filesystem;

class GameLoopTest : public ::testing::Test {
protected:
    GameLoopTest() {
        engine::PlatformOptions options;
        options.headless = true;
        std::string error;
        view = engine::PlatformView::create(options, &error);
        EXPECT_NE(view, nullptr) << error;
        view->attach(director);
        director.setDesignResolutionSize(2048.0f, 1152.0f, engine::ResolutionPolicy::FixedHeight);
        scene = engine::Scene::create();
        director.runWithScene(scene);
    }

    // Declared before the view attached to it and the scene it runs, so it is destroyed after
    // both.
    engine::Director director;
    std::unique_ptr<engine::PlatformView> view;
    engine::RefPtr<engine::Scene> scene;
    std::ostringstream err;
};

TEST_F(GameLoopTest, FixedStepRunsTheActionsAtSixtyFramesASecond) {
    float elapsed = 0.0f;
    scene->schedule([&](float dt) { elapsed += dt; }, "clock");
    GameLoopSettings settings;
    settings.fixedStep = true;
    settings.renderEveryFrame = false;
    // With a fixed step of one sixtieth of a second, 120 frames add up to 2.0 seconds however fast
    // the machine runs them.
    settings.maxFrames = 120;
    EXPECT_EQ(runGameLoop(*view, director, settings, nullptr, err), 120u);
    EXPECT_NEAR(elapsed, 2.0f, 1e-3f);
}

TEST_F(GameLoopTest, StopsWhenTheFrameHookSaysSo) {
    GameLoopSettings settings;
    settings.fixedStep = true;
    // No frame limit is set here, so the hook ends the run: it first refuses at 7, and 7 is also
    // the count returned.
    EXPECT_EQ(runGameLoop(
                  *view, director, settings, [](std::uint64_t frame) { return frame < 7; }, err),
              7u);
}

TEST_F(GameLoopTest, ScreenshotsEveryKFrames) {
    const fs::path dir = fs::temp_directory_path() / "slots-loop-shots";
    // Shots left by an earlier run would upset the exact file count below.
    fs::remove_all(dir);
    GameLoopSettings settings;
    settings.fixedStep = true;
    settings.renderEveryFrame = false;
    settings.screenshotsDir = dir.string();
    settings.screenshotEvery = 10;
    // Multiples of 10 up to 35 give frames 10, 20 and 30; the last frame gets no shot of its own.
    settings.maxFrames = 35;
    runGameLoop(*view, director, settings, nullptr, err);
    EXPECT_TRUE(fs::exists(dir / "frame_000010.png"));
    EXPECT_TRUE(fs::exists(dir / "frame_000030.png"));
    EXPECT_FALSE(fs::exists(dir / "frame_000035.png"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
    EXPECT_TRUE(err.str().empty()) << err.str();
    fs::remove_all(dir);
}

TEST_F(GameLoopTest, UnwritableScreenshotFolderIsReportedOnceAndTheRunGoesOn) {
    GameLoopSettings settings;
    settings.fixedStep = true;
    // Linux lets nobody create folders under /proc, not even root, so the failure does not depend
    // on the user running the test.
    settings.screenshotsDir = "/proc/no-such-folder";
    settings.screenshotEvery = 1;
    settings.maxFrames = 5;
    EXPECT_EQ(runGameLoop(*view, director, settings, nullptr, err), 5u);
    const std::string text = err.str();
    EXPECT_NE(text.find("no further screenshots"), std::string::npos) << text;
    // Equal first and last positions mean the message occurs once, although all five frames were
    // due a shot.
    EXPECT_EQ(text.find("no further screenshots"), text.rfind("no further screenshots"));
}

TEST_F(GameLoopTest, FramePointRoundTripsThroughTheDirector) {
    // The origin, the centre of the 2048 by 1152 design area and an off-centre point; the
    // tolerance absorbs float rounding in the two conversions.
    for (const engine::Vec2 design :
         {engine::Vec2(0.0f, 0.0f), engine::Vec2(1024.0f, 576.0f), engine::Vec2(1900.0f, 80.0f)}) {
        const engine::Vec2 frame = designToFramePoint(director, design);
        const engine::Vec2 back = director.convertFramePointToDesign(frame);
        EXPECT_NEAR(back.x, design.x, 0.01f);
        EXPECT_NEAR(back.y, design.y, 0.01f);
    }
}

TEST_F(GameLoopTest, TapReachesTheNodeThroughTheTouchEntry) {
    auto button = engine::Node::create();
    button->setContentSize(engine::Size(100.0f, 50.0f));
    button->setPosition(300.0f, 200.0f);
    scene->addChild(button);
    int began = 0;
    int ended = 0;
    engine::TouchListener listener;
    listener.requireHit = true;
    listener.onTouchBegan = [&](engine::Touch&, engine::EventTouch&) {
        ++began;
        return true;
    };
    listener.onTouchEnded = [&](engine::Touch&, engine::EventTouch&) { ++ended; };
    director.getEventDispatcher().addTouchListener(listener, *button);
    ASSERT_TRUE(tapNode(director, *button));
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 1);

    // Never added to the running scene, so there is nothing to tap and the helper must report
    // false.
    auto offScreen = engine::Node::create();
    EXPECT_FALSE(tapNode(director, *offScreen));
}

}  // namespace
