/*
 * Moves pictures between SDL surfaces and the engine's tightly packed RGBA Image. Reading takes
 * over the loaded surface, converts it to RGBA bytes and copies them row by row; writing makes an
 * ARGB surface that the caller must free. A failure that SDL reports comes back as an empty
 * result, and reading can also give a message.
 */
#include "engine/render/sdl2/SurfaceImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine {

std::optional<Image> imageFromSurface(SDL_Surface* loaded, const std::string& name,
                                      std::string* error) {
    if (!loaded) {
        if (error) {
            *error = "cannot read picture \"" + name + "\": " + IMG_GetError();
        }
        return std::nullopt;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // The source goes before the result is checked, so it is freed on the failure path too.
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) {
            *error = "cannot convert picture \"" + name + "\": " + SDL_GetError();
        }
        return std::nullopt;
    }
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // SDL may pad rows, so the source steps by pitch and the target by width times 4: a width
        // of 3 takes 12 bytes even where the pitch is larger.
        std::memcpy(&image.rgba[static_cast<std::size_t>(y) * rgba->w * 4],
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    if (image.empty()) {
        if (error) {
            *error = "picture \"" + name + "\" has no pixels";
        }
        return std::nullopt;
    }
    return image;
}

SDL_Surface* surfaceFromImage(const Image& image) {
    if (image.empty()) {
        return nullptr;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        return nullptr;
    }
    SDL_LockSurface(surface);
    SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                      image.width * 4, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch);
    SDL_UnlockSurface(surface);
    return surface;
}

}  // namespace engine
