#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/sdl2/SdlRenderDevice.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

// Drawing into memory: an ARGB surface with SDL's software renderer over it. Needs no display
// and no SDL video driver: headless runs, tests, CI and render textures all use it.
class OffscreenRenderer {
public:
    static std::unique_ptr<OffscreenRenderer> create(int width, int height,
                                                     std::string* error = nullptr);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    Canvas& getCanvas() { return *m_canvas; }
    SdlRenderDevice& getDevice() { return *m_device; }
    std::optional<Image> readPixels(std::string* error = nullptr) {
        return m_device->readPixels(error);
    }

private:
    OffscreenRenderer() = default;

    int m_width = 0;
    int m_height = 0;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::unique_ptr<SdlRenderDevice> m_device;
    std::unique_ptr<Canvas> m_canvas;
};

}  // namespace engine
