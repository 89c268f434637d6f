#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace engine {
class Director;
class Node;
class PlatformView;
struct Vec2;
}  // namespace engine

// How the frames are run: in a window at the clock's pace, or headless at a fixed step as fast
// as the machine goes (deterministic).
struct GameLoopSettings {
    bool fixedStep = false;
    float step = 1.0f / 60.0f;
    // Headless runs may skip drawing the frames nobody looks at.
    bool renderEveryFrame = true;
    // A PNG of the screen every `screenshotEvery` frames into this folder (frame_000060.png).
    std::string screenshotsDir;
    unsigned screenshotEvery = 0;
    // 0: no limit.
    std::uint64_t maxFrames = 0;
    // In the background (a minimised or hidden window) nothing is stepped or drawn: the loop
    // blocks on the window's events for up to this long at a time, then looks again whether
    // the director has ended.
    int backgroundWaitMs = 250;
    // Called after each such wait with their count since the loop started; false ends the loop.
    std::function<bool(std::uint64_t waits)> afterBackgroundWait;
};

// Runs frames (window events, the director's step with the audio clock, drawing) until the
// director ends, the window closes, `maxFrames` is reached or `afterFrame` answers false.
// While the view is in the background (its application delegate stops the director) no frame runs:
// the loop waits on the window's events instead, and the first frame after the return steps
// one frame's time, not the time away. Returns the frames run. Screenshot failures are
// reported on `err` once; the run goes on.
std::uint64_t runGameLoop(engine::PlatformView& view, engine::Director& director,
                          const GameLoopSettings& settings,
                          const std::function<bool(std::uint64_t frame)>& afterFrame,
                          std::ostream& err);

// Writes the last drawn frame as DIR/frame_NNNNNN.png; false (with a message) on failure.
bool saveFrameScreenshot(engine::PlatformView& view, const std::string& dir, std::uint64_t frame,
                         std::string& error);

// A point of the design space as the window would report it (pixels from the top-left).
engine::Vec2 designToFramePoint(const engine::Director& director, const engine::Vec2& design);

// Touches the middle of `node` through the director's touch entry, as the mouse does: a press
// and a release at the same point. False when the node is not on screen.
bool tapNode(engine::Director& director, const engine::Node& node, int touchId = 0);
// Only the press, or only the release, for holds.
bool pressNode(engine::Director& director, const engine::Node& node, int touchId = 0);
bool releaseNode(engine::Director& director, const engine::Node& node, int touchId = 0);
