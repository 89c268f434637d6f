/*
 * Moves pictures between files, memory buffers and RGBA pixel arrays. Loading runs from
 * loadImageFile, which limits the byte count and reads the file, into decodeImage, which checks
 * the size the header claims before SDL_image decodes and the real size afterwards. Saving wraps
 * the pixels in an SDL surface, writes a temporary PNG and renames it over the target. Failures
 * come back as nullopt or false, with a message when the caller passed a string for it.
 */
#include "engine/render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/files/AtomicFile.h"
#include "engine/render/ImageHeader.h"
#include "engine/render/sdl2/SurfaceImage.h"

namespace engine {

namespace {

void setError(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
}

// True means refused, with the message already set. One side over the limit is enough: 8192x8192
// passes, 8193x1 does not. The sizes are long long because a header can claim more than an int
// holds.
bool tooLarge(long long width, long long height, const std::string& name, std::string* error) {
    if (width <= MAX_IMAGE_SIDE && height <= MAX_IMAGE_SIDE) {
        return false;
    }
    setError(error, "picture \"" + name + "\" is " + std::to_string(width) + "x" +
                        std::to_string(height) + " pixels, larger than the " +
                        std::to_string(MAX_IMAGE_SIDE) + "x" + std::to_string(MAX_IMAGE_SIDE) +
                        " a picture may have; scale it down or split it");
    return true;
}

}  // namespace

Image Image::filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                    std::uint8_t a) {
    Image image;
    // Negative sizes become 0, which gives an image with no pixels that empty() reports as such.
    image.width = width > 0 ? width : 0;
    image.height = height > 0 ? height : 0;
    // The cast comes first so that the whole product is computed in size_t; 32768 x 32768 x 4
    // would overflow an int.
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = r;
        image.rgba[i + 1] = g;
        image.rgba[i + 2] = b;
        image.rgba[i + 3] = a;
    }
    return image;
}

std::optional<Image> loadImageFile(const std::string& fullPath, std::string* error) {
    // Read first so the header's size is checked before SDL_image allocates anything.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fullPath, ec)) {
        setError(error, "picture \"" + fullPath + "\" is missing or not a file");
        return std::nullopt;
    }
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    const auto bytes = std::filesystem::file_size(fullPath, ec);
    if (ec || bytes > MAX_IMAGE_FILE_BYTES) {
        setError(error,
                 "picture \"" + fullPath + "\" " +
                     (ec ? "cannot be read (" + ec.message() + ")"
                         : "is " + std::to_string(bytes) + " bytes, more than the " +
                               std::to_string(MAX_IMAGE_FILE_BYTES) + " a picture file may have"));
        return std::nullopt;
    }
    std::ifstream in(fullPath, std::ios::binary);
    std::vector<unsigned char> data(static_cast<std::size_t>(bytes));
    // A file that shrank after its size was taken fails here, because read() must deliver the full
    // count. A file of zero bytes passes and is refused by decodeImage as empty.
    if (!in || !in.read(reinterpret_cast<char*>(data.data()), static_cast<long>(data.size()))) {
        setError(error, "picture \"" + fullPath + "\" cannot be read");
        return std::nullopt;
    }
    return decodeImage(data, fullPath, error);
}

std::optional<Image> decodeImage(const std::vector<unsigned char>& bytes, const std::string& name,
                                 std::string* error) {
    if (bytes.empty()) {
        setError(error, "picture \"" + name + "\" is empty");
        return std::nullopt;
    }
    // Repeats the limit for callers that bring their own bytes; it also keeps the size within the
    // int that SDL takes below.
    if (bytes.size() > MAX_IMAGE_FILE_BYTES) {
        setError(error, "picture \"" + name + "\" is " + std::to_string(bytes.size()) +
                            " bytes, more than the " + std::to_string(MAX_IMAGE_FILE_BYTES) +
                            " a picture file may have");
        return std::nullopt;
    }
    if (const auto claimed = readImageSize(bytes.data(), bytes.size())) {
        if (tooLarge(claimed->width, claimed->height, name, error)) {
            return std::nullopt;
        }
    }
    // SDL reads straight from the vector without copying, so bytes must stay alive until decoding
    // is done.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes IMG_Load_RW close the source, also when decoding fails.
    auto image = imageFromSurface(IMG_Load_RW(source, 1), name, error);
    // Formats without a header we read (TGA) are checked once decoded.
    if (image && tooLarge(image->width, image->height, name, error)) {
        return std::nullopt;
    }
    return image;
}

bool saveImagePng(const Image& image, const std::string& fullPath, std::string* error) {
    // The surface below reads the vector directly, so its length must match the dimensions
    // exactly: a 2x3 image needs 24 bytes.
    if (image.empty() ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        setError(error, "cannot write \"" + fullPath + "\": the image has no pixels");
        return false;
    }
    // The surface borrows the pixels and freeing it leaves them alone; the const_cast is there
    // because SDL takes a non-const pointer. RGBA32 means R, G, B, A in byte order on either
    // endianness, as Image stores them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32,
        image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        setError(error, "cannot write \"" + fullPath + "\": " + SDL_GetError());
        return false;
    }
    // The PNG goes to the temporary file first and replaces the target in one rename.
    const std::string temporary = temporaryPathFor(fullPath);
    const bool written = IMG_SavePNG(surface, temporary.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!written) {
        setError(error, "cannot write \"" + fullPath + "\": " + IMG_GetError());
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        // The message is built before the temporary file is removed, since that call may change
        // errno.
        setError(error, "cannot write \"" + fullPath + "\": " + std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
