#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/contentgen/Painter.h"

namespace contentgen {

struct PixelSize {
    int width;
    int height;
};

// The pixel size of a design size at a class's scale (at least one pixel each way).
PixelSize scaledSize(int width, int height, double scale);

// Writes atomically, creating the folders; a failure is added to `errors` naming the file.
bool writeFile(const std::filesystem::path& path, const std::string& bytes,
               std::vector<std::string>& errors);

// Draws at the class's pixel size: the design is scaled, so every class has the same look.
bool renderPicture(const std::filesystem::path& path, int designWidth, int designHeight,
                   double scale, const std::function<void(Painter&, double, double)>& draw,
                   std::vector<std::string>& errors);

}  // namespace contentgen
