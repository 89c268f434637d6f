#pragma once

#include <SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/files/FileUtils.h"
#include "engine/platform/InputMapper.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/ViewManager.h"
#include "tests/support/ImageDifference.h"
#include "tests/support/PlatformEvents.h"

// A phone-sized game screen for the HUD and popup tests: the game's design resolution over a
// 1280x720 frame, the packaged layouts and generated pictures on the search paths, a running
// scene with its popup layer, and touches and keys sent the way the platform sends them (frame
// pixels, y down: mouse events through the platform's input mapper, as from the window).
class GameScreen {
public:
    static constexpr float FRAME = 1.0f / 60.0f;
    static constexpr float FRAME_WIDTH = 1280.0f;
    static constexpr float FRAME_HEIGHT = 720.0f;

    GameScreen() {
        director.setFrameSize(engine::Size(FRAME_WIDTH, FRAME_HEIGHT));
        director.setDesignResolutionSize(2048, 1152, engine::ResolutionPolicy::FixedHeight);
        engine::FileUtils& files = engine::FileUtils::getInstance();
        for (const std::string& path : paths()) {
            files.addSearchPath(path, true);
        }
        scene = engine::Scene::create();
        director.runWithScene(scene);
        popupLayer = ViewManager::addPopupLayer(*scene);
    }
    ~GameScreen() {
        for (const std::string& path : paths()) {
            engine::FileUtils::getInstance().removeSearchPath(path);
        }
    }

    static std::vector<std::string> paths() {
        return {std::string(SLOTS_SOURCE_DIR) + "/content",
                std::string(SLOTS_CONTENT_DIR) + "/gfx/HDR"};
    }

    engine::Vec2 toFrame(const engine::Vec2& design) const {
        const engine::Vec2 origin = director.getVisibleOrigin();
        return engine::Vec2((design.x - origin.x) * director.getScaleX(),
                            FRAME_HEIGHT - (design.y - origin.y) * director.getScaleY());
    }
    void press(const engine::Vec2& world) { mouseButton(SDL_MOUSEBUTTONDOWN, world); }
    void release(const engine::Vec2& world) { mouseButton(SDL_MOUSEBUTTONUP, world); }
    void tap(const engine::Vec2& world) {
        press(world);
        release(world);
    }
    // The centre of a node, in world coordinates.
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    void tapNode(const engine::Node* node) { tap(centreOf(node)); }
    void backKey() { platform_events::sendBackKey(input, director); }
    void mouseButton(Uint32 type, const engine::Vec2& world) {
        const engine::Vec2 at = toFrame(world);
        platform_events::sendMouseButton(input, director, type, static_cast<int>(std::lround(at.x)),
                                         static_cast<int>(std::lround(at.y)));
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            director.step(FRAME);
        }
    }
    void seconds(float time) { frames(static_cast<int>(std::ceil(time / FRAME))); }

    // Counts the posts of an event for as long as the screen lives.
    int* countEvent(const std::string& name) {
        counters.push_back(std::make_unique<int>(0));
        int* counter = counters.back().get();
        director.getEventDispatcher().addCustomEventListener(
            name, [counter](engine::EventCustom&) { ++*counter; }, 5);
        return counter;
    }

    // The running scene drawn at half the design size (1024 wide).
    engine::Image draw() {
        const engine::Size visible = director.getVisibleSize();
        const int width = static_cast<int>(visible.width / 2);
        const int height = static_cast<int>(visible.height / 2);
        auto renderer = engine::OffscreenRenderer::create(width, height);
        EXPECT_TRUE(renderer);
        if (!renderer) {
            return engine::Image();
        }
        engine::Canvas& canvas = renderer->getCanvas();
        canvas.setViewMapping(engine::ViewMapping::identity(
            engine::Size(static_cast<float>(width), static_cast<float>(height)), 0.5f));
        canvas.beginFrame(engine::Color4B{20, 30, 60, 255});
        canvas.drawScene(*scene);
        canvas.endFrame();
        return renderer->readPixels().value_or(engine::Image());
    }

    engine::Director director;
    engine::InputMapper input;
    engine::RefPtr<engine::Scene> scene;
    engine::Node* popupLayer = nullptr;
    std::vector<std::unique_ptr<int>> counters;
};

// Screenshots kept as references: the share of pixels whose colour moved by more than 48 (on
// any channel) must stay under `tolerance`. Run with SLOTS_UPDATE_SCREENSHOTS=1 to write them.
struct ScreenshotDifference {
    double changedShare = 1.0;
    bool sameSize = false;
};

inline ScreenshotDifference compareImages(const engine::Image& a, const engine::Image& b) {
    ScreenshotDifference result;
    if (a.width != b.width || a.height != b.height || a.empty()) {
        return result;
    }
    result.sameSize = true;
    result.changedShare = image_difference::changedShare(a, b);
    return result;
}

inline std::string screenshotPath(const std::string& name) {
    return std::string(SLOTS_TEST_DATA_DIR) + "/" + name + ".png";
}

// Saves the image next to the test binary for a look, and compares it with its reference.
inline void expectLooksLikeReference(const engine::Image& image, const std::string& name,
                                     double tolerance) {
    std::string error;
    ASSERT_TRUE(engine::saveImagePng(image, name + ".png", &error)) << error;
    if (std::getenv("SLOTS_UPDATE_SCREENSHOTS") != nullptr) {
        ASSERT_TRUE(engine::saveImagePng(image, screenshotPath(name), &error)) << error;
        return;
    }
    std::optional<engine::Image> loaded = engine::loadImageFile(screenshotPath(name), &error);
    ASSERT_TRUE(loaded) << "no reference: " << error;
    const engine::Image& reference = *loaded;
    const ScreenshotDifference difference = compareImages(image, reference);
    ASSERT_TRUE(difference.sameSize) << name;
    EXPECT_LT(difference.changedShare, tolerance) << name << ": see " << name << ".png";
}
