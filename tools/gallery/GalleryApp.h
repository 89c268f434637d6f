#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace gallery {

struct GalleryOptions {
    bool list = false;
    bool help = false;
    bool headless = false;
    bool timing = false;
    std::string sample = "sprites";
    std::string screenshot;        // PNG to write after the last frame
    unsigned screenshotFrame = 0;  // or after this frame (1 is the first)
    std::string assets;            // empty: the default folder
    int width = 1280;
    int height = 720;
    // Frames to run; 0 runs until the window closes (headless runs and screenshots: 2).
    unsigned frames = 0;
};

// Parses the command line; false with a message for anything it does not know.
bool parseOptions(const std::vector<std::string>& arguments, GalleryOptions& options,
                  std::string& error);
std::string usage();
// Runs the gallery; the process exit status (0 success, 1 a failure it reported on `err`).
int runGallery(const GalleryOptions& options, std::ostream& out, std::ostream& err);

}  // namespace gallery
