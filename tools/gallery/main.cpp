/*
 * Turns the command line into gallery options and runs them, or prints the error with the usage
 * text and returns 2.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/gallery/GalleryApp.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    gallery::GalleryOptions options;
    std::string error;
    if (!gallery::parseOptions(arguments, options, error)) {
        std::cerr << "gallery: " << error << "\n" << gallery::usage();
        return 2;
    }
    return gallery::runGallery(options, std::cout, std::cerr);
}
