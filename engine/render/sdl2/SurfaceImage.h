#pragma once

#include <optional>
#include <string>

#include "engine/render/Image.h"

struct SDL_Surface;

namespace engine {

// Copies a surface of any format into an Image and frees the surface. A null surface (a failed
// load) gives nothing and a message naming `name` with SDL_image's reason.
std::optional<Image> imageFromSurface(SDL_Surface* surface, const std::string& name,
                                      std::string* error);
// A new ARGB8888 surface holding the image (to blit or save); null when SDL refuses.
SDL_Surface* surfaceFromImage(const Image& image);

}  // namespace engine
