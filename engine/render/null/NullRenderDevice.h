#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/render/RenderDevice.h"

namespace engine {

// Draws nothing and remembers what it was asked to draw: for logic that needs a canvas but no
// pixels, and for tests of drawing order.
class NullRenderDevice : public RenderDevice {
public:
    struct Command {
        enum class Kind { TexturedQuad, FilledQuad, Triangles, Clip };
        Kind kind = Kind::TexturedQuad;
        const Texture* texture = nullptr;  // for textured quads; only to compare, never read
        DeviceVertex corners[4];
        std::size_t vertexCount = 0;
        std::optional<PixelRect> clip;
        Color4B color;
        BlendMode blend = BlendMode::Alpha;
    };

    explicit NullRenderDevice(const Size& outputPixels = Size(320.0f, 180.0f))
        : m_output(outputPixels) {}

    Size getOutputSizeInPixels() const override { return m_output; }
    void beginFrame(const Color4B& clearColor) override;
    void drawTexturedQuad(const Texture& texture, const DeviceVertex (&corners)[4],
                          BlendMode blend) override;
    void fillQuad(const DeviceVertex (&corners)[4], BlendMode blend) override;
    void drawTriangles(const DeviceVertex* vertices, std::size_t count, BlendMode blend) override;
    void setClipRect(const std::optional<PixelRect>& clip) override;
    void endFrame() override { ++m_framesEnded; }
    std::optional<Image> readPixels(std::string* error = nullptr) override;

    // Commands since the last beginFrame.
    const std::vector<Command>& getCommands() const { return m_commands; }
    const Color4B& getClearColor() const { return m_clearColor; }
    int getFramesEnded() const { return m_framesEnded; }

private:
    Size m_output;
    std::vector<Command> m_commands;
    Color4B m_clearColor;
    int m_framesEnded = 0;
};

}  // namespace engine
