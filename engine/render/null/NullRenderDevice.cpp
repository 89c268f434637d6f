/*
 * Each draw or clip request becomes a Command appended in call order, so a reader of getCommands
 * sees the sequence that a real device would have been given. beginFrame empties the list, which
 * means a frame's commands stay readable after endFrame until the next frame starts.
 */
#include "engine/render/null/NullRenderDevice.h"

namespace engine {

void NullRenderDevice::beginFrame(const Color4B& clearColor) {
    m_commands.clear();
    m_clearColor = clearColor;
}

void NullRenderDevice::drawTexturedQuad(const Texture& texture, const DeviceVertex (&corners)[4],
                                        BlendMode blend) {
    ++m_stats.quads;
    Command command;
    command.kind = Command::Kind::TexturedQuad;
    // Only the address is stored, so recording a draw does not prolong the texture's life.
    command.texture = &texture;
    for (int i = 0; i < 4; ++i) {
        command.corners[i] = corners[i];
    }
    command.vertexCount = 4;
    // Corner 0 speaks for the whole quad here; the other corners' colours survive in corners.
    command.color = corners[0].color;
    command.blend = blend;
    m_commands.push_back(command);
}

void NullRenderDevice::fillQuad(const DeviceVertex (&corners)[4], BlendMode blend) {
    ++m_stats.quads;
    Command command;
    command.kind = Command::Kind::FilledQuad;
    for (int i = 0; i < 4; ++i) {
        command.corners[i] = corners[i];
    }
    command.vertexCount = 4;
    command.color = corners[0].color;
    command.blend = blend;
    m_commands.push_back(command);
}

void NullRenderDevice::drawTriangles(const DeviceVertex* vertices, std::size_t count,
                                     BlendMode blend) {
    // Whole triangles only: 7 vertices add 2, while vertexCount still records 7.
    m_stats.triangles += count / 3;
    Command command;
    command.kind = Command::Kind::Triangles;
    command.vertexCount = count;
    // An empty list may come with a null pointer, so vertices is read only when there is one.
    if (count > 0) {
        command.color = vertices[0].color;
    }
    command.blend = blend;
    m_commands.push_back(command);
}

void NullRenderDevice::setClipRect(const std::optional<PixelRect>& clip) {
    Command command;
    command.kind = Command::Kind::Clip;
    command.clip = clip;
    m_commands.push_back(command);
}

std::optional<Image> NullRenderDevice::readPixels(std::string* error) {
    if (error) {
        *error = "the null render device keeps no pixels";
    }
    return std::nullopt;
}

}  // namespace engine
