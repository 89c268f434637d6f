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
    std::size_t getScaledCopyCount() const;

    // Frames an upload may go undrawn before it is freed.
    static constexpr std::uint64_t UNUSED_UPLOAD_FRAMES = 300;

private:
    struct Upload {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
        std::uint64_t lastUsedFrame = 0;
        std::uint64_t failedVersion = 0;  // reported once, not tried again every frame
    };

    // A picture drawn at the same size frame after frame gets a copy scaled once (smoothly),
    // so the CPU renderer blits it instead of scaling every frame.
    struct ScaledKey {
        std::uint64_t textureId = 0;
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0, dstW = 0, dstH = 0;
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        std::size_t operator()(const ScaledKey& k) const;
    };
    struct Scaled {
        SDL_Texture* texture = nullptr;  // null until asked for in two frames running
        std::uint64_t version = 0;
        std::uint64_t lastUsedFrame = 0;
        std::uint64_t firstAskedFrame = 0;
    };

    // The same for turned pictures: a copy resampled once into its screen-aligned bounds.
    struct TurnedKey {
        std::uint64_t textureId = 0;
        int shape[4] = {0, 0, 0, 0};              // the quad's two edges, 1/16 pixels
        int coordinates[6] = {0, 0, 0, 0, 0, 0};  // texture coordinates of bl, br, tl
        bool operator==(const TurnedKey&) const = default;
    };
    struct TurnedKeyHash {
        std::size_t operator()(const TurnedKey& k) const;
    };
    struct Turned {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
        float offsetX = 0.0f;  // bounds' top-left from the bottom-left corner
        float offsetY = 0.0f;
        int width = 0;
        int height = 0;
        std::uint64_t lastUsedFrame = 0;
        std::uint64_t firstAskedFrame = 0;
    };

    SDL_Texture* uploadFor(const Texture& texture);
    bool drawTurnedCopy(const Texture& texture, const DeviceVertex (&corners)[4], BlendMode blend);
    SDL_Texture* scaledFor(const Texture& texture, const ScaledKey& key);
    std::optional<Image> readRenderer(std::string* error);
    void collectUnusedUploads();

    SDL_Renderer* m_renderer;
    std::unordered_map<std::uint64_t, Upload> m_uploads;
    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> m_scaled;
    std::unordered_map<TurnedKey, Turned, TurnedKeyHash> m_turned;
    std::vector<std::uint8_t> m_convertBuffer;
    std::optional<Image> m_lastFrame;
    std::uint64_t m_frame = 0;
    bool m_keepLastFrame = false;
    bool m_present = true;
};

}  // namespace engine
