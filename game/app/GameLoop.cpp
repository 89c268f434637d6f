/*
 * Runs the game frame by frame and turns scene nodes into touches. A foreground pass takes window
 * events, steps the director, draws, saves a screenshot when one is due and then asks the callback
 * whether to go on; a background pass only waits for events. The touch helpers map a node's centre
 * from design space to window pixels and hand it to the director.
 */
#include "game/app/GameLoop.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/base/Geometry.h"
#include "engine/platform/PlatformView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

std::uint64_t runGameLoop(engine::PlatformView& view, engine::Director& director,
                          const GameLoopSettings& settings,
                          const std::function<bool(std::uint64_t frame)>& afterFrame,
                          std::ostream& err) {
    view.attach(director);
    // The test for a zero interval also keeps the modulo further down from dividing by zero.
    const bool screenshots = !settings.screenshotsDir.empty() && settings.screenshotEvery != 0;
    if (screenshots) {
        std::error_code ec;
        std::filesystem::create_directories(settings.screenshotsDir, ec);
    }
    bool screenshotFailed = false;
    std::uint64_t frames = 0;
    std::uint64_t waits = 0;
    auto away = [&view] { return view.isInBackground(); };
    auto last = std::chrono::steady_clock::now();
    while (!director.isEndRequested()) {
        if (away()) {
            // Off screen: no step, no drawing, and no busy loop.
            if (!view.waitEvents(director, settings.backgroundWaitMs)) {
                break;
            }
            ++waits;
            if (settings.afterBackgroundWait && !settings.afterBackgroundWait(waits)) {
                break;
            }
            last = std::chrono::steady_clock::now();  // the time away is not a frame's step
            continue;
        }
        if (!view.pollEvents(director)) {
            break;
        }
        // Polling can change the state, so it is asked again before stepping; the next pass then
        // takes the waiting branch, and no frame is counted.
        if (away()) {
            continue;  // these events sent the game away
        }
        const auto frameStart = std::chrono::steady_clock::now();
        float dt = settings.step;
        if (!settings.fixedStep) {
            dt = std::chrono::duration<float>(frameStart - last).count();
            // A frame after a stall (a dragged window) must not leap the animations.
            dt = std::min(dt, 0.25f);
        }
        last = frameStart;
        director.step(dt);
        ++frames;
        // The count is already raised here, so with an interval of 60 the first picture is frame
        // 60. A due frame is drawn even when renderEveryFrame is off.
        const bool shotDue = screenshots && frames % settings.screenshotEvery == 0;
        if (settings.renderEveryFrame || shotDue) {
            view.renderFrame(director);
        }
        if (shotDue && !screenshotFailed) {
            std::string error;
            if (!saveFrameScreenshot(view, settings.screenshotsDir, frames, error)) {
                err << "slots: " << error << " (no further screenshots)\n";
                screenshotFailed = true;
            }
        }
        // Called before the limit is tested, so with maxFrames at 100 the callback still sees
        // frame 100.
        if (afterFrame && !afterFrame(frames)) {
            break;
        }
        if (settings.maxFrames != 0 && frames >= settings.maxFrames) {
            break;
        }
        if (!settings.fixedStep) {
            const auto interval = std::chrono::duration<double>(director.getAnimationInterval());
            // Only the rest of the interval is slept: at 1/60 s with 10 ms spent on the frame,
            // about 6.7 ms remain.
            const auto spent = std::chrono::steady_clock::now() - frameStart;
            if (spent < interval) {
                std::this_thread::sleep_for(interval - spent);
            }
        }
    }
    return frames;
}

bool saveFrameScreenshot(engine::PlatformView& view, const std::string& dir, std::uint64_t frame,
                         std::string& error) {
    char name[64];
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(frame));
    const std::string path = (std::filesystem::path(dir) / name).string();
    if (!view.saveScreenshot(path, &error)) {
        if (error.empty()) {
            error = "could not write " + path;
        }
        return false;
    }
    return true;
}

// The scaled design area sits centred in the frame, so each margin is half of what is left over.
// With a 1000 by 800 frame and a 960 by 640 design at scale 1, the margins are 20 and 80. Design
// point (0, 0) then becomes (20, 720), because y is flipped to count from the top.
engine::Vec2 designToFramePoint(const engine::Director& director, const engine::Vec2& design) {
    const engine::Size frame = director.getFrameSize();
    const engine::Size designSize = director.getDesignResolutionSize();
    const float viewportX = (frame.width - designSize.width * director.getScaleX()) * 0.5f;
    const float viewportY = (frame.height - designSize.height * director.getScaleY()) * 0.5f;
    const float fromBottom = design.y * director.getScaleY() + viewportY;
    return {design.x * director.getScaleX() + viewportX, frame.height - fromBottom};
}

namespace {

// Leaves out untouched and answers false for a node that is not running.
bool nodeCentre(const engine::Director& director, const engine::Node& node, engine::Vec2& out) {
    if (!node.isRunning()) {
        return false;
    }
    const engine::Size size = node.getContentSize();
    const engine::Vec2 world =
        node.convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    out = designToFramePoint(director, world);
    return true;
}

}  // namespace

bool pressNode(engine::Director& director, const engine::Node& node, int touchId) {
    engine::Vec2 at;
    if (!nodeCentre(director, node, at)) {
        return false;
    }
    director.handleTouchBegan(touchId, at);
    return true;
}

bool releaseNode(engine::Director& director, const engine::Node& node, int touchId) {
    engine::Vec2 at;
    if (!nodeCentre(director, node, at)) {
        return false;
    }
    director.handleTouchEnded(touchId, at);
    return true;
}

bool tapNode(engine::Director& director, const engine::Node& node, int touchId) {
    // The release is sent only after a press went through, and it looks up the node's centre
    // afresh.
    return pressNode(director, node, touchId) && releaseNode(director, node, touchId);
}
