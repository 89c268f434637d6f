// In the background the game's frame loop neither steps nor draws and does not spin: it waits
// on the window's events, and comes back to stepping and drawing where it left off.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/PlatformView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/AppLifecycle.h"
#include "game/app/GameLoop.h"
#include "game/events/CustomEvents.h"

namespace {

struct LoopRig {
    explicit LoopRig(bool headless) {
        engine::PlatformOptions options;
        options.headless = headless;
        options.width = 320;
        options.height = 180;
        std::string error;
        view = engine::PlatformView::create(options, &error);
        EXPECT_NE(view, nullptr) << error;
        scene = engine::Scene::create();
        director.runWithScene(scene);
        scene->schedule(
            [this](float dt) {
                ++steps;
                elapsed += dt;
            },
            "clock");
        for (const std::string* name :
             {&events::APP_COMES_BACKGROUND, &events::APP_COMES_FOREGROUND}) {
            director.getEventDispatcher().addCustomEventListener(
                *name, [this, name](engine::EventCustom&) { heard.push_back(*name); }, 5);
        }
        settings.fixedStep = true;
        settings.renderEveryFrame = true;
    }

    engine::Director director;
    AppLifecycle lifecycle{director, [this] { ++saves; }};
    std::unique_ptr<engine::PlatformView> view;
    engine::RefPtr<engine::Scene> scene;
    GameLoopSettings settings;
    std::ostringstream err;
    int steps = 0;
    float elapsed = 0.0f;
    int saves = 0;
    std::vector<std::string> heard;
};

TEST(BackgroundLoop, NothingIsSteppedOrDrawnWhileAwayAndEveryIdleTurnWaitsOnEvents) {
    LoopRig rig(true);
    ASSERT_TRUE(rig.view);
    rig.settings.backgroundWaitMs = 1;
    struct Case {
        std::uint64_t awayAtFrame;
        std::uint64_t waitsAway;
    };
    for (const Case c : {Case{1, 1}, Case{3, 40}, Case{5, 200}}) {
        SCOPED_TRACE(c.awayAtFrame);
        const std::uint64_t rendersBefore = rig.view->getRenderedFrameCount();
        const int stepsBefore = rig.steps;
        const std::uint64_t totalFramesBefore = rig.director.getTotalFrames();
        std::uint64_t rendersWhenAway = 0;
        int stepsWhenAway = 0;
        std::uint64_t waits = 0;
        rig.settings.afterBackgroundWait = [&](std::uint64_t count) {
            waits = count;
            // Nothing moved since the game went away.
            EXPECT_EQ(rig.view->getRenderedFrameCount(), rendersWhenAway);
            EXPECT_EQ(rig.steps, stepsWhenAway);
            if (count == c.waitsAway) {
                rig.view->enterForeground(rig.director);
            }
            return true;
        };
        const std::uint64_t frames = runGameLoop(
            *rig.view, rig.director, rig.settings,
            [&](std::uint64_t frame) {
                if (frame == c.awayAtFrame) {
                    rig.view->enterBackground(rig.director);
                    rendersWhenAway = rig.view->getRenderedFrameCount();
                    stepsWhenAway = rig.steps;
                }
                return frame < c.awayAtFrame + 4;
            },
            rig.err);
        EXPECT_EQ(frames, c.awayAtFrame + 4);
        // Each turn of the loop away from the screen was one blocking wait, no more.
        EXPECT_EQ(waits, c.waitsAway);
        EXPECT_EQ(rig.view->getRenderedFrameCount() - rendersBefore, frames);
        EXPECT_EQ(static_cast<std::uint64_t>(rig.steps - stepsBefore), frames);
        EXPECT_EQ(rig.director.getTotalFrames() - totalFramesBefore, frames);
        EXPECT_FALSE(rig.lifecycle.isInBackground());
    }
    // Back where it left off: every frame stepped one frame's time, the time away not counted.
    EXPECT_NEAR(rig.elapsed, static_cast<float>(rig.steps) * rig.settings.step, 1e-4f);
    EXPECT_EQ(rig.saves, 3);
    EXPECT_EQ(rig.heard, (std::vector<std::string>{
                             events::APP_COMES_BACKGROUND, events::APP_COMES_FOREGROUND,
                             events::APP_COMES_BACKGROUND, events::APP_COMES_FOREGROUND,
                             events::APP_COMES_BACKGROUND, events::APP_COMES_FOREGROUND}));
}

TEST(BackgroundLoop, TheGameMayEndWhileAway) {
    LoopRig rig(true);
    ASSERT_TRUE(rig.view);
    rig.settings.backgroundWaitMs = 1;
    rig.settings.afterBackgroundWait = [&](std::uint64_t count) {
        if (count == 3) {
            rig.director.end();
        }
        return true;
    };
    const std::uint64_t frames = runGameLoop(
        *rig.view, rig.director, rig.settings,
        [&](std::uint64_t frame) {
            if (frame == 2) {
                rig.view->enterBackground(rig.director);
            }
            return true;
        },
        rig.err);
    EXPECT_EQ(frames, 2u);
    EXPECT_EQ(rig.view->getRenderedFrameCount(), 2u);
}

// A real window (SDL's dummy video driver needs no display): minimised, the loop sleeps in the
// event wait, and the window's own restore event, sent from another thread as a window system
// would, wakes it.
TEST(BackgroundLoop, AMinimisedWindowWaitsForItsRestoreEvent) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    LoopRig rig(false);
    ASSERT_TRUE(rig.view);
    auto windowEvent = [](SDL_WindowEventID id) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(id);
        SDL_PushEvent(&event);  // safe from any thread
    };
    std::atomic<bool> away{false};
    rig.director.getEventDispatcher().addCustomEventListener(
        events::APP_COMES_BACKGROUND, [&](engine::EventCustom&) { away = true; }, 5);
    std::thread windowSystem;
    // A wait that did not wake on the event would hold the run for half a minute each time.
    rig.settings.backgroundWaitMs = 30000;
    std::uint64_t waits = 0;
    std::uint64_t rendersWhenAway = 0;
    rig.settings.afterBackgroundWait = [&](std::uint64_t count) {
        waits = count;
        EXPECT_EQ(rig.view->getRenderedFrameCount(), rendersWhenAway);
        return count < 3;
    };
    const std::uint64_t frames = runGameLoop(
        *rig.view, rig.director, rig.settings,
        [&](std::uint64_t frame) {
            if (frame == 2) {
                windowEvent(SDL_WINDOWEVENT_EXPOSED);
                windowEvent(SDL_WINDOWEVENT_MINIMIZED);
                rendersWhenAway = rig.view->getRenderedFrameCount();
                windowSystem = std::thread([&] {
                    while (!away) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    windowEvent(SDL_WINDOWEVENT_RESTORED);
                });
            }
            return frame < 6;
        },
        rig.err);
    windowSystem.join();
    EXPECT_EQ(frames, 6u);
    EXPECT_EQ(waits, 1u);
    EXPECT_EQ(rig.view->getRenderedFrameCount(), 6u);
    EXPECT_EQ(rig.heard, (std::vector<std::string>{events::APP_COMES_BACKGROUND,
                                                   events::APP_COMES_FOREGROUND}));
}

}  // namespace
