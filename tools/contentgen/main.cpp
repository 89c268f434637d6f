// contentgen: draws the game's pictures at every resolution class and synthesises its sounds.
//   contentgen --out DIR [--data DATA_DIR] [--level LEVEL_DIR]...
//   contentgen --gallery DIR    (only the samples gallery's pictures)
#include <cstring>
#include <iostream>

#include "tools/contentgen/GalleryArt.h"
#include "tools/contentgen/Generator.h"

// The exit status is 0 when no error was collected, 1 when some were and 2 for a bad command line.
// The gallery form counts only as exactly "--gallery DIR"; with further arguments it reaches the
// loop, which rejects the flag as unknown. In the loop a flag takes its value by stepping i, so
// the value is not read as a flag itself. A flag standing last has no value and falls through to
// the unknown-argument branch: "contentgen --out" ends with 2. Repeated --level folders keep their
// command-line order, and the count line is printed even after errors.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--gallery") == 0) {
        std::vector<std::string> errors;
        const std::size_t pictures = contentgen::writeGalleryPictures(argv[2], errors);
        for (const auto& error : errors) {
            std::cerr << "contentgen: " << error << "\n";
        }
        std::cout << "contentgen: " << pictures << " gallery pictures in " << argv[2] << "\n";
        return errors.empty() ? 0 : 1;
    }
    contentgen::GeneratorOptions options;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--out") == 0 && hasValue) {
            options.outputDir = argv[++i];
        } else if (std::strcmp(argv[i], "--data") == 0 && hasValue) {
            options.dataDir = argv[++i];
        } else if (std::strcmp(argv[i], "--level") == 0 && hasValue) {
            options.levelDirs.emplace_back(argv[++i]);
        } else {
            std::cerr
                << "contentgen: unknown argument \"" << argv[i]
                << "\"\nusage: contentgen --out DIR [--data DATA_DIR] [--level LEVEL_DIR]...\n";
            return 2;
        }
    }
    if (options.outputDir.empty()) {
        std::cerr << "usage: contentgen --out DIR [--data DATA_DIR] [--level LEVEL_DIR]...\n";
        return 2;
    }
    contentgen::GeneratorResult result = contentgen::generateContent(options);
    for (const auto& error : result.errors) {
        std::cerr << "contentgen: " << error << "\n";
    }
    std::cout << "contentgen: " << result.pictures << " pictures, " << result.sounds
              << " sounds in " << options.outputDir << "\n";
    return result.ok() ? 0 : 1;
}
