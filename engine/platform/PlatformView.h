#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/platform/InputMapper.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"

struct SDL_Renderer;
struct SDL_Window;
union SDL_Event;

namespace engine {

class Director;
class OffscreenRenderer;
class SdlRenderDevice;

struct PlatformOptions {
    // No window: frames are drawn into memory (tests, CI, screenshots). Needs no display.
    bool headless = false;
    // A phone in landscape.
    int width = 1280;
    int height = 720;
    std::string title = "Slots";
    bool resizable = true;
    // SDL's CPU renderer (the one every machine has); false lets SDL pick a faster one.
    bool softwareRenderer = true;
    Color4B clearColor{0, 0, 0, 255};
};

struct RunOptions {
    // Stop after this many frames (0: until the director ends or the window closes).
    std::uint64_t maxFrames = 0;
    // Headless runs use this step instead of the clock, so they are deterministic.
    float fixedStep = 1.0f / 60.0f;
    // Called after each frame is drawn, with the frame's number from 1.
    std::function<void(std::uint64_t)> afterFrame;
};

// The window with its renderer, or the headless offscreen surface, and the frame loop around
// the Director: events in, step, draw the running scene, show. The Director's frame size
// follows the output, so its design resolution maps onto the window.
class PlatformView {
public:
    static std::unique_ptr<PlatformView> create(const PlatformOptions& options,
                                                std::string* error = nullptr);
    ~PlatformView();
    PlatformView(const PlatformView&) = delete;
    PlatformView& operator=(const PlatformView&) = delete;

    bool isHeadless() const { return m_options.headless; }
    Size getOutputSizeInPixels() const;
    Canvas& getCanvas() { return *m_canvas; }
    RenderDevice& getDevice();

    // Sets the director's frame size to the output.
    void attach(Director& director);
    // Hands pending window events to the director; false once the window asked to close.
    // A minimised or hidden window, or the system's notice that the application goes to the
    // background, calls enterBackground; a restored or shown one, enterForeground.
    bool pollEvents(Director& director);
    // As pollEvents, but first blocks until an event arrives or `timeoutMs` passes: for a loop
    // with nothing to draw (in the background), which must not spin. A headless view has no
    // events and only sleeps the timeout.
    bool waitEvents(Director& director, int timeoutMs);
    // The application leaves the screen or comes back: the director's application delegate
    // hears each change once (repeated notices of the same state are dropped). Headless hosts
    // and tests call these directly.
    void enterBackground(Director& director);
    void enterForeground(Director& director);
    bool isInBackground() const { return m_inBackground; }
    // Draws the director's running scene (or only the clear colour without one).
    void renderFrame(Director& director);
    // Frames drawn since the view was made.
    std::uint64_t getRenderedFrameCount() const { return m_renderedFrames; }
    // The last drawn frame's pixels, and the same as a PNG file.
    std::optional<Image> captureFrame(std::string* error = nullptr);
    bool saveScreenshot(const std::string& fullPath, std::string* error = nullptr);

    // How long a loop in the background waits for the window's events before it looks again
    // whether the director has ended.
    static constexpr int BACKGROUND_WAIT_MS = 250;

    // The loop: until the director ends, the window closes or maxFrames. Returns the frames run.
    // In the background it neither steps nor draws, and blocks on the window's events.
    std::uint64_t run(Director& director, const RunOptions& options);

private:
    explicit PlatformView(const PlatformOptions& options);
    void updateFrameSize(Director& director);
    void handleEvent(const SDL_Event& event, Director& director);

    PlatformOptions m_options;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::unique_ptr<SdlRenderDevice> m_windowDevice;
    std::unique_ptr<OffscreenRenderer> m_offscreen;
    std::unique_ptr<Canvas> m_canvas;
    InputMapper m_input;
    bool m_videoStarted = false;
    bool m_closeRequested = false;
    bool m_inBackground = false;
    bool m_exposed = false;
    std::uint64_t m_renderedFrames = 0;
};

}  // namespace engine
