/*
 * Opens either an SDL window or an offscreen surface, then drives the director against it. After a
 * successful create, a null m_window marks the headless case, and the other methods branch on that
 * or on which device exists. In run, each pass takes events, steps the director, renders and, with
 * a window, sleeps out the rest of the interval. Events update m_closeRequested and
 * m_inBackground, which the loop reads to stop or to wait. Frame size and input scale are
 * refreshed together in updateFrameSize, so drawing and touches share one output size.
 */
#include "engine/platform/PlatformView.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/render/sdl2/SdlRenderDevice.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {

std::unique_ptr<PlatformView> PlatformView::create(const PlatformOptions& options,
                                                   std::string* error) {
    // Callers build the message before the half-made view is destroyed on return, so SDL_GetError
    // is read ahead of the destructor's SDL calls. `error` may be null.
    auto fail = [&](const std::string& message) -> std::unique_ptr<PlatformView> {
        if (error) {
            *error = message;
        }
        return nullptr;
    };
    if (options.width <= 0 || options.height <= 0) {
        return fail("window size " + std::to_string(options.width) + "x" +
                    std::to_string(options.height) + " refused: both sides must be positive");
    }
    std::unique_ptr<PlatformView> view(new PlatformView(options));
    // This path returns before SDL's video subsystem is started, and m_videoStarted stays false,
    // so the destructor does not quit it.
    if (options.headless) {
        std::string offscreenError;
        view->m_offscreen =
            OffscreenRenderer::create(options.width, options.height, &offscreenError);
        if (!view->m_offscreen) {
            return fail(offscreenError);
        }
        view->m_canvas = std::make_unique<Canvas>(view->m_offscreen->getDevice());
        return view;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return fail(std::string("cannot open a window (no display? try --headless): ") +
                    SDL_GetError());
    }
    // Recorded right after the start succeeded: a later failure returns null and the destructor
    // then quits the subsystem and frees whatever had been created.
    view->m_videoStarted = true;
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    view->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!view->m_window) {
        return fail(std::string("cannot open a window: ") + SDL_GetError());
    }
    // Our draws share few state changes; let SDL queue them and submit in batches.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // SDL reads the batching hint while creating a renderer, so the hint has to come first. Index
    // -1 takes the first driver that supports the flags; flags of 0 ask for nothing in particular.
    view->m_renderer = SDL_CreateRenderer(view->m_window, -1,
                                          options.softwareRenderer ? SDL_RENDERER_SOFTWARE : 0);
    if (!view->m_renderer) {
        return fail(std::string("cannot make the window's renderer: ") + SDL_GetError());
    }
    view->m_windowDevice = std::make_unique<SdlRenderDevice>(view->m_renderer);
    // Frames are not kept by default; run turns this on when a callback may want to read them.
    view->m_windowDevice->setKeepLastFrame(false);
    view->m_canvas = std::make_unique<Canvas>(*view->m_windowDevice);
    return view;
}

PlatformView::PlatformView(const PlatformOptions& options) : m_options(options) {}

PlatformView::~PlatformView() {
    // Release runs from user to used: the canvas points at a device, and the window device was
    // made over m_renderer. Left to the unique_ptr members, both would outlive
    // SDL_DestroyRenderer, because members are destroyed after this body.
    m_canvas.reset();
    m_windowDevice.reset();
    m_offscreen.reset();
    if (m_renderer) {
        SDL_DestroyRenderer(m_renderer);
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
    }
    if (m_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

// A view from create has exactly one of m_offscreen and m_windowDevice, so the fallthrough is
// never null.
RenderDevice& PlatformView::getDevice() {
    if (m_offscreen) {
        return m_offscreen->getDevice();
    }
    return *m_windowDevice;
}

Size PlatformView::getOutputSizeInPixels() const {
    if (m_offscreen) {
        return Size(static_cast<float>(m_offscreen->getWidth()),
                    static_cast<float>(m_offscreen->getHeight()));
    }
    return m_windowDevice->getOutputSizeInPixels();
}

void PlatformView::updateFrameSize(Director& director) {
    const Size output = getOutputSizeInPixels();
    // The director is told only of a real change, although this runs for every rendered frame.
    if (!(director.getFrameSize() == output)) {
        director.setFrameSize(output);
    }
    // The window's size is in points and `output` in pixels; their ratio scales the mouse. It is
    // refreshed even when the output is unchanged.
    if (m_window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        m_input.setWindowScale(Size(static_cast<float>(w), static_cast<float>(h)), output);
    }
}

void PlatformView::attach(Director& director) {
    updateFrameSize(director);
}

bool PlatformView::pollEvents(Director& director) {
    // Only handleEvent sets m_closeRequested, and headless polling never reaches it, so a headless
    // view keeps returning true here.
    if (!m_window) {
        return !m_closeRequested;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handleEvent(event, director);
    }
    return !m_closeRequested;
}

bool PlatformView::waitEvents(Director& director, int timeoutMs) {
    // A negative timeout becomes zero; SDL takes -1 as a wait without limit.
    timeoutMs = std::max(0, timeoutMs);
    if (!m_window) {
        // Nothing arrives without a window: the host brings a headless view back itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return !m_closeRequested;
    }
    SDL_Event event;
    // The first event ends the wait, and the inner loop drains whatever else is queued, so a burst
    // is handled in one call. On a timeout nothing is handled.
    if (SDL_WaitEventTimeout(&event, timeoutMs) == 1) {
        handleEvent(event, director);
        while (SDL_PollEvent(&event)) {
            handleEvent(event, director);
        }
    }
    return !m_closeRequested;
}

void PlatformView::handleEvent(const SDL_Event& event, Director& director) {
    if (event.type == SDL_QUIT) {
        m_closeRequested = true;
        return;
    }
    // SDL sends a "will" and a "did" notice for one change; enterBackground and enterForeground
    // ignore the second.
    if (event.type == SDL_APP_WILLENTERBACKGROUND || event.type == SDL_APP_DIDENTERBACKGROUND) {
        enterBackground(director);
        return;
    }
    if (event.type == SDL_APP_WILLENTERFOREGROUND || event.type == SDL_APP_DIDENTERFOREGROUND) {
        enterForeground(director);
        return;
    }
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                updateFrameSize(director);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                // Set once and never cleared: it tells that the window has been on screen at some
                // time, not that it is visible now.
                m_exposed = true;
                break;
            // X11 without a window manager reports shown, hidden, shown while the window
            // is first mapped: only a window that has been on screen can leave it.
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                if (m_exposed) {
                    enterBackground(director);
                }
                break;
            // No m_exposed test is needed here, since enterForeground does nothing unless the view
            // is in the background.
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                enterForeground(director);
                break;
            default:
                break;
        }
    }
    // Window events handled above come through here too: the input mapper needs the focus loss to
    // cancel a held touch.
    m_input.handleEvent(event, director);
}

void PlatformView::enterBackground(Director& director) {
    if (m_inBackground) {
        return;
    }
    // The flag changes before the director is called, so a nested call from its handler returns at
    // once.
    m_inBackground = true;
    director.applicationDidEnterBackground();
}

void PlatformView::enterForeground(Director& director) {
    if (!m_inBackground) {
        return;
    }
    m_inBackground = false;
    director.applicationWillEnterForeground();
}

void PlatformView::renderFrame(Director& director) {
    ++m_renderedFrames;
    // Must precede the mapping below, which is computed from the director's frame size.
    updateFrameSize(director);
    m_canvas->setViewMapping(ViewMapping::fromDirector(director, getOutputSizeInPixels()));
    m_canvas->beginFrame(m_options.clearColor);
    if (Scene* scene = director.getRunningScene()) {
        m_canvas->drawScene(*scene);
    }
    m_canvas->endFrame();
}

std::optional<Image> PlatformView::captureFrame(std::string* error) {
    if (m_windowDevice) {
        // Exact only while the device keeps finished frames (run() with afterFrame does).
        return m_windowDevice->readPixels(error);
    }
    return m_offscreen->readPixels(error);
}

bool PlatformView::saveScreenshot(const std::string& fullPath, std::string* error) {
    std::optional<Image> frame = captureFrame(error);
    // A failed capture skips the write; both steps report through the same `error`.
    return frame && saveImagePng(*frame, fullPath, error);
}

std::uint64_t PlatformView::run(Director& director, const RunOptions& options) {
    attach(director);
    if (m_windowDevice && options.afterFrame) {
        m_windowDevice->setKeepLastFrame(true);
    }
    std::uint64_t frames = 0;
    auto last = std::chrono::steady_clock::now();
    while (!director.isEndRequested()) {
        if (m_inBackground) {
            // Off screen nothing is stepped or drawn: wait for the window to come back.
            if (!waitEvents(director, BACKGROUND_WAIT_MS)) {
                break;
            }
            last = std::chrono::steady_clock::now();  // the time away is not a frame's step
            continue;
        }
        if (!pollEvents(director)) {
            break;
        }
        // Polling may just have sent the view to the background; go round to the waiting branch
        // without stepping or drawing.
        if (m_inBackground) {
            continue;
        }
        const auto frameStart = std::chrono::steady_clock::now();
        // Headless runs step by a fixed amount. With a window the measured time counts, up to a
        // quarter second: a 0.4 s stall steps 0.25 s.
        float dt = options.fixedStep;
        if (m_window) {
            dt = std::chrono::duration<float>(frameStart - last).count();
            // A frame after a stall (a dragged window) must not leap the animations.
            dt = std::min(dt, 0.25f);
        }
        // Measured from start to start, so the sleep below is part of the next step. At a 1/60 s
        // interval with 5 ms of work, the loop sleeps about 11.7 ms and the next dt is about 16.7
        // ms.
        last = frameStart;
        director.step(dt);
        renderFrame(director);
        ++frames;
        if (options.afterFrame) {
            options.afterFrame(frames);
        }
        // Checked after the callback and before the sleep: the last frame is still reported, and
        // run returns without pacing it.
        if (options.maxFrames != 0 && frames >= options.maxFrames) {
            break;
        }
        if (m_window) {
            const auto interval = std::chrono::duration<double>(director.getAnimationInterval());
            const auto spent = std::chrono::steady_clock::now() - frameStart;
            if (spent < interval) {
                std::this_thread::sleep_for(interval - spent);
            }
        }
    }
    return frames;
}

}  // namespace engine
