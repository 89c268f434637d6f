#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Decoded pixels kept in memory: 8-bit R, G, B, A per pixel, rows top to bottom, not
// premultiplied. Textures, labels and screenshots all pass through this one form.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    static Image filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                        std::uint8_t a);
    bool empty() const { return width <= 0 || height <= 0; }
    const std::uint8_t* pixel(int x, int y) const { return &rgba[(y * width + x) * 4]; }
    std::uint8_t* pixel(int x, int y) { return &rgba[(y * width + x) * 4]; }
};

// Largest picture file read, in bytes.
inline constexpr std::size_t MAX_IMAGE_FILE_BYTES = 64u * 1024 * 1024;

// PNG, JPEG and the other formats SDL_image reads, from a full path. A missing, unreadable
// or damaged file gives nothing and a message naming the file, and so does a picture larger
// than MAX_IMAGE_SIDE (engine/render/ImageHeader.h) on either side, refused from its header
// before anything is decoded.
std::optional<Image> loadImageFile(const std::string& fullPath, std::string* error = nullptr);
// The same from bytes already in memory; `name` is used in the message.
std::optional<Image> decodeImage(const std::vector<unsigned char>& bytes, const std::string& name,
                                 std::string* error = nullptr);
// Written atomically (a crash leaves the old file or the new one).
bool saveImagePng(const Image& image, const std::string& fullPath, std::string* error = nullptr);

}  // namespace engine
