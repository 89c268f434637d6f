#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/Image.h"

namespace engine {

class Texture;

// How a drawn picture combines with what is below it.
enum class BlendMode {
    Alpha,     // ordinary transparency
    Additive,  // glows, sparkles, particles
    None,      // copies the pixels, alpha included (render textures)
};

// A rectangle in output pixels, y down from the top-left corner.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

// One corner of a drawn triangle or quad: output pixels (y down), its colour and, when a
// texture is drawn, its texture coordinates (0..1, v down).
struct DeviceVertex {
    float x = 0.0f;
    float y = 0.0f;
    Color4B color;
    float u = 0.0f;
    float v = 0.0f;
};

// What a frame was made of, for tests and the benchmark.
struct RenderStats {
    std::uint64_t quads = 0;
    std::uint64_t triangles = 0;
    std::uint64_t textureUploads = 0;
};

// The backend that puts pixels somewhere: an SDL renderer (window or offscreen surface) or the
// null device that only counts. Everything is in output pixels; the Canvas maps design units.
class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    virtual Size getOutputSizeInPixels() const = 0;

    virtual void beginFrame(const Color4B& clearColor) = 0;
    // Corners in the order bottom-left, bottom-right, top-right, top-left of the picture.
    virtual void drawTexturedQuad(const Texture& texture, const DeviceVertex (&corners)[4],
                                  BlendMode blend) = 0;
    // One colour over a quad (corners as above; their colours are ignored but the first's).
    virtual void fillQuad(const DeviceVertex (&corners)[4], BlendMode blend) = 0;
    // Untextured triangles: three vertices each.
    virtual void drawTriangles(const DeviceVertex* vertices, std::size_t count,
                               BlendMode blend) = 0;
    // Nothing outside the rectangle is touched until it is reset (nullopt).
    virtual void setClipRect(const std::optional<PixelRect>& clip) = 0;
    // Shows the frame (a window) or finishes it (an offscreen surface).
    virtual void endFrame() = 0;

    // The pixels of the last finished frame; nothing (with a message) when the device keeps none.
    virtual std::optional<Image> readPixels(std::string* error = nullptr) = 0;

    const RenderStats& getStats() const { return m_stats; }
    void resetStats() { m_stats = RenderStats(); }

protected:
    RenderStats m_stats;
};

}  // namespace engine
