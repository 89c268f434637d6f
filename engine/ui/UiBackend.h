#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {

// How a text is to be drawn; the renderer turns it into glyphs.
struct WidgetFont {
    std::string fontName;  // a TTF file, a system font name, or a bitmap-font name
    float fontSize = 24.0f;
    bool bitmapFont = false;
};

// What the widgets need to know about pictures and fonts before anything is drawn. By default
// the renderer answers: a picture is a sprite frame of that name or a file found through the
// search paths (a name that is neither has no size, quietly, so widgets keep the size their
// layout gave them), and texts are measured as the renderer's labels would draw them. Tests and
// tools may install other answers; measureTextByEstimate is a fixed advance per character.
struct UiBackend {
    std::function<std::optional<Size>(const std::string& picture)> pictureSize;
    std::function<Size(const WidgetFont& style, const std::string& text)> measureText;
};

void setUiBackend(UiBackend backend);
const UiBackend& getUiBackend();

// The size a picture would have, or none when it is unknown (no renderer, missing file).
std::optional<Size> measurePicture(const std::string& picture);
Size measureText(const WidgetFont& style, const std::string& text);
Size measureTextByEstimate(const WidgetFont& style, const std::string& text);

}  // namespace engine
