#include "engine/render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

#include "engine/files/AtomicFile.h"
#include "engine/render/sdl2/SurfaceImage.h"

namespace engine {

namespace {

void setError(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
}

}  // namespace

Image Image::filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                    std::uint8_t a) {
    Image image;
    image.width = width > 0 ? width : 0;
    image.height = height > 0 ? height : 0;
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
    return imageFromSurface(IMG_Load(fullPath.c_str()), fullPath, error);
}

std::optional<Image> decodeImage(const std::vector<unsigned char>& bytes, const std::string& name,
                                 std::string* error) {
    if (bytes.empty()) {
        setError(error, "picture \"" + name + "\" is empty");
        return std::nullopt;
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    return imageFromSurface(IMG_Load_RW(source, 1), name, error);
}

bool saveImagePng(const Image& image, const std::string& fullPath, std::string* error) {
    if (image.empty() ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        setError(error, "cannot write \"" + fullPath + "\": the image has no pixels");
        return false;
    }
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
        setError(error, "cannot write \"" + fullPath + "\": " + std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
