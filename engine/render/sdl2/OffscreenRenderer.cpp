/*
 * Builds a chain in which each part draws through the one before: surface, software renderer,
 * device, canvas. create either returns the complete chain or null, and the destructor takes it
 * apart from the other end.
 */
#include "engine/render/sdl2/OffscreenRenderer.h"

#include <SDL.h>

namespace engine {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(int width, int height,
                                                             std::string* error) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        if (error) {
            *error = "offscreen size " + std::to_string(width) + "x" + std::to_string(height) +
                     " refused: each side must be 1 to 16384 pixels";
        }
        return nullptr;
    }
    std::unique_ptr<OffscreenRenderer> result(new OffscreenRenderer());
    result->m_width = width;
    result->m_height = height;
    result->m_surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (result->m_surface) {
        result->m_renderer = SDL_CreateSoftwareRenderer(result->m_surface);
    }
    // Catches both failures, as m_renderer stays null when the surface could not be made.
    // Returning here destroys result, which frees a surface that was made.
    if (!result->m_renderer) {
        if (error) {
            *error = std::string("cannot make an offscreen renderer: ") + SDL_GetError();
        }
        return nullptr;
    }
    result->m_device = std::make_unique<SdlRenderDevice>(result->m_renderer);
    result->m_device->setPresentOnEndFrame(false);
    result->m_canvas = std::make_unique<Canvas>(*result->m_device);
    return result;
}

OffscreenRenderer::~OffscreenRenderer() {
    // The device's destructor destroys textures that belong to m_renderer, so it must run before
    // SDL_DestroyRenderer.
    m_canvas.reset();
    m_device.reset();
    if (m_renderer) {
        SDL_DestroyRenderer(m_renderer);
    }
    if (m_surface) {
        SDL_FreeSurface(m_surface);
    }
}

}  // namespace engine
