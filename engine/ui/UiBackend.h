#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {

// How a text is to be drawn; the renderer turns it into glyphs.
struct TextStyle {
    std::string fontName;  // a TTF file, a system font name, or a bitmap-font name
    float fontSize = 24.0f;
    bool bitmapFont = false;
};

// What the widgets need to know about pictures and fonts without drawing them. The renderer
// installs real answers; without one, pictures have no size of their own (widgets keep the size
// their layout gives them) and texts are measured by a fixed advance per character, which keeps
// widget logic testable on a machine without a display.
struct UiBackend {
    std::function<std::optional<Size>(const std::string& picture)> pictureSize;
    std::function<Size(const TextStyle& style, const std::string& text)> measureText;
};

void setUiBackend(UiBackend backend);
const UiBackend& getUiBackend();

// The size a picture would have, or none when it is unknown (no renderer, missing file).
std::optional<Size> measurePicture(const std::string& picture);
Size measureText(const TextStyle& style, const std::string& text);

}  // namespace engine
