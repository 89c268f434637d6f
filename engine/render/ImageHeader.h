#pragma once

#include <cstddef>
#include <optional>

namespace engine {

// Largest picture the game decodes, per side: a decoded picture takes width x height x 4 bytes
// (8192 x 8192 is 256 MB), and the header of a 100-byte file can claim any size.
inline constexpr int MAX_IMAGE_SIDE = 8192;

struct ImageSize {
    long long width = 0;
    long long height = 0;
};

// The size a PNG, JPEG, GIF, BMP or WebP header claims, read without decoding anything;
// nothing when the format is not one of these or the header is cut short.
std::optional<ImageSize> readImageSize(const unsigned char* data, std::size_t size);

}  // namespace engine
