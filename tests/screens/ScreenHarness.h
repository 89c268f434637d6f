#pragma once

#include <SDL.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/files/FileUtils.h"
#include "engine/platform/InputMapper.h"
#include "engine/platform/PlatformView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "tests/support/PlatformEvents.h"

namespace screens {

// A phone screen for the game's screens: a headless 1280x720 view over the 2048x1152 design,
// the packaged layouts and the generated pictures on the search paths, touches fed as mouse
// events through the platform's input mapper, frames stepped at 60 a second and drawn by the
// offscreen CPU renderer.
class ScreenHarness {
public:
    static constexpr float FRAME = 1.0f / 60.0f;
    static constexpr float DESIGN_WIDTH = 2048.0f;
    static constexpr float DESIGN_HEIGHT = 1152.0f;

    explicit ScreenHarness(const std::string& resolution = "HDR") {
        engine::PlatformOptions options;
        options.headless = true;
        m_view = engine::PlatformView::create(options);
        m_view->attach(m_director);
        m_director.setDesignResolutionSize(DESIGN_WIDTH, DESIGN_HEIGHT,
                                           engine::ResolutionPolicy::FixedHeight);
        const engine::Size output = m_view->getOutputSizeInPixels();
        m_pixelsPerUnit = output.height / DESIGN_HEIGHT;
        m_paths = {std::string(SLOTS_SOURCE_DIR) + "/content",
                   std::string(SLOTS_CONTENT_DIR) + "/gfx/" + resolution,
                   std::string(SLOTS_CONTENT_DIR), std::string(SLOTS_CONTENT_DIR) + "/sfx"};
        for (const auto& path : m_paths) {
            engine::FileUtils::getInstance().addSearchPath(path);
        }
        // The game's English texts of the screens, so the screenshots read as on a device.
        engine::json::ConfigReport report("screen texts");
        LocalizationHandler::loadFromText(R"({
            "TEXT_STARS": "STARS", "TEXT_BUY": "BUY", "TEXT_CREDITS": "CREDITS",
            "TEXT_LEVELUP_COLLECT_BUTTON": "COLLECT", "TEXT_LEVELUP_SHARE_BUTTON": "SHARE",
            "TEXT_LEVELUP_MAX_BET": "MAX BET", "TEXT_LEVELUP_TAP_MSG": "Tap to continue",
            "TEXT_LEVELUP_GAME_UNLOCKED": "NEW MACHINE UNLOCKED!",
            "TEXT_LEVELUP_PLAY_BUTTON": "PLAY NOW"})",
                                          report);
        m_scene = engine::Scene::create();
        m_director.runWithScene(m_scene);
    }
    ~ScreenHarness() {
        m_scene->removeAllChildren();
        LocalizationHandler::clear();
        for (const auto& path : m_paths) {
            engine::FileUtils::getInstance().removeSearchPath(path);
        }
    }

    engine::Director& director() { return m_director; }
    engine::Scene& scene() { return *m_scene; }
    engine::PlatformView& view() { return *m_view; }

    void steps(int count) {
        for (int i = 0; i < count; ++i) {
            m_director.step(FRAME);
        }
    }
    void seconds(float duration) { steps(static_cast<int>(duration / FRAME + 0.5f)); }

    // A finger press and release at a point of the design (origin bottom-left).
    void tap(float x, float y) {
        press(x, y);
        release(x, y);
    }
    void press(float x, float y) { feedButton(SDL_MOUSEBUTTONDOWN, x, y); }
    void release(float x, float y) { feedButton(SDL_MOUSEBUTTONUP, x, y); }
    // Drags from one point to another in `moves` equal motions, one frame apart.
    void drag(float fromX, float fromY, float toX, float toY, int moves) {
        press(fromX, fromY);
        for (int i = 1; i <= moves; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(moves);
            platform_events::sendMouseDrag(m_input, m_director,
                                           toWindowX(fromX + (toX - fromX) * t),
                                           toWindowY(fromY + (toY - fromY) * t));
            steps(1);
        }
        release(toX, toY);
    }
    void backKey() { platform_events::sendBackKey(m_input, m_director); }

    // Draws the running scene and writes it as a PNG under the build's screenshot folder.
    std::string screenshot(const std::string& name) {
        m_view->renderFrame(m_director);
        const std::filesystem::path folder =
            std::filesystem::path(SLOTS_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(folder);
        const std::string file = (folder / (name + ".png")).string();
        std::string error;
        EXPECT_TRUE(m_view->saveScreenshot(file, &error)) << error;
        return file;
    }

private:
    int toWindowX(float x) const { return static_cast<int>(x * m_pixelsPerUnit + 0.5f); }
    int toWindowY(float y) const {
        return static_cast<int>((DESIGN_HEIGHT - y) * m_pixelsPerUnit + 0.5f);
    }
    void feedButton(Uint32 type, float x, float y) {
        platform_events::sendMouseButton(m_input, m_director, type, toWindowX(x), toWindowY(y));
    }

    engine::Director m_director;
    std::unique_ptr<engine::PlatformView> m_view;
    engine::InputMapper m_input;
    engine::RefPtr<engine::Scene> m_scene;
    std::vector<std::string> m_paths;
    float m_pixelsPerUnit = 1.0f;
};

}  // namespace screens
