#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace contentgen {

// The samples gallery's own pictures, written into `dir`: "coin.png" (64 px), "gem.png"
// (96 px), the 128 x 96 sprite sheet "sheet.png" with "sheet.plist" (a coin, a star trimmed to
// its middle 48 px of 64, and an 80 x 24 bar stored turned a quarter clockwise; the sprite
// sheet tests rely on those rectangles), and "broken.png", a PNG signature followed by text,
// for the missing-picture sample. One resolution only: the gallery draws at its own scale.
// Returns the number of pictures written; failures are appended to `errors` naming the file.
std::size_t writeGalleryPictures(const std::string& dir, std::vector<std::string>& errors);

}  // namespace contentgen
