/*
 * Parses the gallery's command line and runs one sample scene in a window or in memory.
 * parseOptions fills a GalleryOptions, which runGallery then carries out: help and the list return
 * early, otherwise it creates the view, attaches the director, starts the sample's scene and runs
 * frames until a limit or a close. A callback after each frame takes the start-up time and a
 * screenshot asked for by frame number. It shares local variables with the code after the run,
 * which prints the timing, writes a last-frame screenshot and settles the exit status.
 */
#include "tools/gallery/GalleryApp.h"

#include <chrono>
#include <cstdlib>

#include "engine/events/EventDispatcher.h"
#include "engine/platform/PlatformView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tools/gallery/GallerySamples.h"

namespace gallery {

namespace {

// Accepts exactly two decimal numbers joined by a lower-case x and leaves width and height
// untouched when it returns false.
bool parseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    char* end = nullptr;
    const long w = std::strtol(text.c_str(), &end, 10);
    // The first number must end right at the x, so "12a0x720" is refused because strtol stops at
    // the a.
    if (end != text.c_str() + x) {
        return false;
    }
    const long h = std::strtol(text.c_str() + x + 1, &end, 10);
    // Trailing text is refused ("1280x720p" stops at the p), and so is a missing height: "1280x"
    // parses as 0. A number too big for long is clamped by strtol to its limit, so the range test
    // catches it before the cast to int.
    if (*end != '\0' || w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

std::string usage() {
    return "usage: gallery [--list] [--sample NAME] [--headless] [--screenshot FILE.png]\n"
           "               [--size WIDTHxHEIGHT] [--frames N] [--assets DIR] [--timing]\n"
           "Shows one sample of the renderer in a window (or, headless, in memory);\n"
           "in the window the arrow keys step through the samples and Escape closes.\n"
           "  --list              the sample names, one a line\n"
           "  --sample NAME       the sample to show (default: sprites)\n"
           "  --headless          no window: draw into memory (needs no display)\n"
           "  --screenshot FILE   write the last frame as a PNG\n"
           "  --screenshot-frame N  write frame N instead (the run lasts at least N frames)\n"
           "  --size WxH          window or surface size in pixels (default 1280x720)\n"
           "  --frames N          stop after N frames (headless default 2)\n"
           "  --assets DIR        the folder of the sample pictures\n"
           "  --timing            print the start-up time and the mean frame time\n";
}

// Stops at the first bad argument. Options read before it have already been stored, so after false
// the caller should not use them. A repeated option overwrites the earlier value.
bool parseOptions(const std::vector<std::string>& arguments, GalleryOptions& options,
                  std::string& error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the next argument as the option's value and moves the loop's own index past it.
        // The reference named argument stays bound to the option itself, so later messages still
        // name the option and not its value.
        auto value = [&](std::string& into) {
            if (i + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return false;
            }
            into = arguments[++i];
            return true;
        };
        std::string text;
        if (argument == "--list") {
            options.list = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--timing") {
            options.timing = true;
        } else if (argument == "--sample") {
            if (!value(options.sample)) {
                return false;
            }
        } else if (argument == "--screenshot") {
            if (!value(options.screenshot)) {
                return false;
            }
        } else if (argument == "--assets") {
            if (!value(options.assets)) {
                return false;
            }
        } else if (argument == "--size") {
            if (!value(text)) {
                return false;
            }
            if (!parseSize(text, options.width, options.height)) {
                error = "--size: \"" + text + "\" is not WIDTHxHEIGHT (1 to 8192 each)";
                return false;
            }
        } else if (argument == "--screenshot-frame") {
            if (!value(text)) {
                return false;
            }
            char* end = nullptr;
            const long frame = std::strtol(text.c_str(), &end, 10);
            // The range is tested while the number is still a long, so neither a negative nor an
            // overflowing value reaches the cast to unsigned.
            if (text.empty() || *end != '\0' || frame < 1 || frame > 1000000) {
                error = "--screenshot-frame: \"" + text + "\" is not a frame number (1 to 1000000)";
                return false;
            }
            options.screenshotFrame = static_cast<unsigned>(frame);
        } else if (argument == "--frames") {
            if (!value(text)) {
                return false;
            }
            char* end = nullptr;
            const long frames = std::strtol(text.c_str(), &end, 10);
            // Zero is refused here because 0 in GalleryOptions::frames already means that no count
            // was given.
            if (text.empty() || *end != '\0' || frames < 1 || frames > 1000000) {
                error = "--frames: \"" + text + "\" is not a number of frames (1 to 1000000)";
                return false;
            }
            options.frames = static_cast<unsigned>(frames);
        } else {
            error = "unknown option \"" + argument + "\"";
            return false;
        }
    }
    return true;
}

int runGallery(const GalleryOptions& options, std::ostream& out, std::ostream& err) {
    if (options.help) {
        out << usage();
        return 0;
    }
    if (options.list) {
        for (const Sample& sample : allSamples()) {
            out << sample.name << "  " << sample.description << "\n";
        }
        return 0;
    }
    // Checked before any window is created. The search for the sample's index further down has no
    // bound of its own and relies on the name being in the list.
    if (!findSample(options.sample)) {
        err << "gallery: no sample \"" << options.sample << "\" (--list names them)\n";
        return 1;
    }
    // The clock starts before the view is created, so the start-up time includes opening the
    // window, loading the assets and building the scene.
    const auto start = std::chrono::steady_clock::now();
    engine::Director director;
    engine::PlatformOptions platform;
    platform.headless = options.headless;
    platform.width = options.width;
    platform.height = options.height;
    platform.title = "Slots gallery: " + options.sample;
    std::string error;
    std::unique_ptr<engine::PlatformView> view = engine::PlatformView::create(platform, &error);
    if (!view) {
        err << "gallery: " << error << "\n";
        return 1;
    }
    view->attach(director);
    // The game's design resolution and policy.
    director.setDesignResolutionSize(2048.0f, 1152.0f, engine::ResolutionPolicy::FixedHeight);
    prepareAssets(options.assets.empty() ? defaultAssetsFolder() : options.assets);
    // The sample's builder reads the visible size and opens pictures by bare file name, so the
    // design resolution and the assets folder have to be set before this call.
    director.runWithScene(createSampleScene(options.sample));
    // In the window: arrows step through the samples, Escape (the back key) closes.
    const std::vector<Sample>& samples = allSamples();
    std::size_t current = 0;
    while (samples[current].name != options.sample) {
        ++current;
    }
    engine::KeyboardListener keys;
    // The captures are references to locals of this function, which works because the run takes
    // place inside it.
    keys.onKeyPressed = [&](engine::KeyCode key, engine::EventKeyboard&) {
        if (key == engine::KeyCode::Back) {
            director.end();
        } else if (key == engine::KeyCode::RightArrow || key == engine::KeyCode::LeftArrow) {
            // Stepping left adds size - 1 instead of subtracting 1, which keeps the unsigned index
            // from going below zero. With 12 samples, left from index 0 gives (0 + 11) % 12 = 11,
            // the last one.
            const std::size_t step = key == engine::KeyCode::RightArrow ? 1 : samples.size() - 1;
            current = (current + step) % samples.size();
            director.replaceScene(createSampleScene(samples[current].name));
        }
    };
    director.getEventDispatcher().addKeyboardListener(keys, 1);

    engine::RunOptions run;
    run.maxFrames = options.frames;
    if (run.maxFrames == 0 && (options.headless || !options.screenshot.empty())) {
        run.maxFrames = 2;
    }
    // Raises a limit that would end the run too early: --headless with --screenshot-frame 10 goes
    // from 2 frames to 10. A limit of 0 means no limit and is left alone.
    if (options.screenshotFrame > 0 && run.maxFrames != 0 &&
        run.maxFrames < options.screenshotFrame) {
        run.maxFrames = options.screenshotFrame;
    }
    bool screenshotWritten = false;
    bool screenshotFailed = false;
    double firstFrameMs = 0.0;
    // Begins as the start time so that the timing below has a valid value even if no frame is
    // drawn.
    auto framesStart = start;
    run.afterFrame = [&](std::uint64_t frame) {
        if (frame == 1) {
            framesStart = std::chrono::steady_clock::now();
            firstFrameMs = std::chrono::duration<double, std::milli>(framesStart - start).count();
        }
        // Frames count from 1, so the default screenshotFrame of 0 never matches and the picture
        // is written after the run instead.
        if (!options.screenshot.empty() && frame == options.screenshotFrame) {
            if (view->saveScreenshot(options.screenshot, &error)) {
                screenshotWritten = true;
            } else {
                screenshotFailed = true;
            }
        }
    };
    const std::uint64_t frames = view->run(director, run);
    if (options.timing) {
        const double later = std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - framesStart)
                                 .count();
        out << "start-up to first frame: " << firstFrameMs << " ms\n";
        // The first frame belongs to the start-up time, so the mean covers one frame fewer: 61
        // frames give 60 in the divisor. A single frame would divide by zero.
        if (frames > 1) {
            out << "mean frame after the first: " << later / static_cast<double>(frames - 1)
                << " ms over " << frames - 1 << " frames\n";
        }
    }
    // The message was left in error by the callback during the run and is reported only now.
    if (screenshotFailed) {
        err << "gallery: " << error << "\n";
        return 1;
    }
    // Either the requested frame was never reached, which is a failure, or no frame was named and
    // the last one drawn is saved now. The view must therefore still exist after the run.
    if (!options.screenshot.empty() && !screenshotWritten) {
        if (options.screenshotFrame > frames) {
            err << "gallery: the window closed after " << frames << " frames, before frame "
                << options.screenshotFrame << "\n";
            return 1;
        }
        if (!view->saveScreenshot(options.screenshot, &error)) {
            err << "gallery: " << error << "\n";
            return 1;
        }
        screenshotWritten = true;
    }
    if (screenshotWritten) {
        out << "wrote " << options.screenshot << "\n";
    }
    return 0;
}

}  // namespace gallery
