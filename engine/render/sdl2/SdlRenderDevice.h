#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderDevice.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// RenderDevice over an SDL renderer (a window's, or the software renderer of an offscreen
// surface). Textures are uploaded on first use and again only when their version changes;
// uploads nothing drew for a few seconds are freed, so dead textures need no notice.
class SdlRenderDevice : public RenderDevice {
public:
    // The renderer stays the caller's and must outlive the device.
    explicit SdlRenderDevice(SDL_Renderer* renderer);
    ~SdlRenderDevice() override;
    SdlRenderDevice(const SdlRenderDevice&) = delete;
    SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

    Size getOutputSizeInPixels() const override;
    void beginFrame(const Color4B& clearColor) override;
    void drawTexturedQuad(const Texture& texture, const DeviceVertex (&corners)[4],
                          BlendMode blend) override;
    void fillQuad(const DeviceVertex (&corners)[4], BlendMode blend) override;
    void drawTriangles(const DeviceVertex* vertices, std::size_t count, BlendMode blend) override;
    void setClipRect(const std::optional<PixelRect>& clip) override;
    void endFrame() override;
    std::optional<Image> readPixels(std::string* error = nullptr) override;

    // A window's back buffer is gone after presenting: keep a copy of each finished frame for
    // readPixels (screenshots). Offscreen surfaces are read directly and need none.
    void setKeepLastFrame(bool keep) { m_keepLastFrame = keep; }
    // Whether endFrame shows the frame (windows) or only finishes it (offscreen surfaces).
    void setPresentOnEndFrame(bool present) { m_present = present; }

    std::size_t getUploadedTextureCount() const { return m_uploads.size(); }

    // Frames an upload may go undrawn before it is freed.
    static constexpr std::uint64_t UNUSED_UPLOAD_FRAMES = 300;

private:
    struct Upload {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
        std::uint64_t lastUsedFrame = 0;
    };

    SDL_Texture* uploadFor(const Texture& texture);
    std::optional<Image> readRenderer(std::string* error);
    void collectUnusedUploads();

    SDL_Renderer* m_renderer;
    std::unordered_map<std::uint64_t, Upload> m_uploads;
    std::vector<std::uint8_t> m_convertBuffer;
    std::optional<Image> m_lastFrame;
    std::uint64_t m_frame = 0;
    bool m_keepLastFrame = false;
    bool m_present = true;
};

}  // namespace engine
