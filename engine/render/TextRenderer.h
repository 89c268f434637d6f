#pragma once

#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/Image.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// One way of writing text: a TrueType file (full path), its size in pixels, the fill colour
// and an optional outline drawn around the glyphs.
struct TextStyle {
    std::string fontFile;
    float fontSize = 24.0f;
    Color4B color;
    int outlineSize = 0;  // pixels; 0 for none
    Color4B outlineColor{0, 0, 0, 255};
};

// Where the font for a name comes from: a font file found through FileUtils' search paths
// (".ttf"/".otf"), otherwise one of the system's fonts (DejaVu from fonts-dejavu-core): the bold
// face for names that say "bold", "impact" or "black", the regular face for the rest ("Arial",
// "Helvetica", ""). `fellBack` tells a file name that was not found.
std::string resolveFontFile(const std::string& nameOrFile, bool* fellBack = nullptr);
std::string defaultFontFile(bool bold);

// Text written with SDL_ttf into an image, its lines wrapped at `wrapWidth` pixels (0: only
// at line breaks) and aligned within the widest line. Fonts stay open per file and size.
// An empty text gives an empty image; a font file that cannot be opened gives nothing and a
// message naming it.
std::optional<Image> renderText(const std::string& text, const TextStyle& style, int wrapWidth,
                                TextHAlignment alignment, std::string* error = nullptr);
// Height of one line of that font and size in pixels; 0 when the font cannot be opened.
float lineHeightOf(const std::string& fontFile, float fontSize);
// Closes every open font (before SDL_ttf shuts down, or to free memory).
void closeAllFonts();

}  // namespace engine
