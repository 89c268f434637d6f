/*
 * Turns text into RGBA images with SDL_ttf and picks the font file for a name. renderText and
 * lineHeightOf get their fonts from openFont, which starts SDL_ttf on first use and keeps each
 * opened font in one shared store keyed by file, rounded size and outline. An outlined text is two
 * renderings blitted together. closeAllFonts empties the store, and later calls open fonts again
 * as needed.
 */
#include "engine/render/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "engine/files/FileUtils.h"
#include "engine/render/sdl2/SurfaceImage.h"

namespace engine {

namespace {

constexpr const char* REGULAR_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The defaulted comparison orders keys for std::map. The outline is part of the key because it is
// set on the font itself, so the plain and outlined faces must be separate fonts.
struct FontKey {
    std::string file;
    int size = 0;
    int outline = 0;
    auto operator<=>(const FontKey&) const = default;
};

// Open fonts by file, size and outline; a file that failed is remembered so that it is
// reported once.
struct FontStore {
    std::map<FontKey, TTF_Font*> fonts;
    std::set<std::string> failed;

    // The store is a static, so this runs at program exit, possibly after SDL_ttf has shut down.
    ~FontStore() { closeAll(); }
    void closeAll() {
        for (auto& [key, font] : fonts) {
            // A font must not be closed once SDL_ttf has quit; then only the pointers are dropped.
            if (TTF_WasInit()) {
                TTF_CloseFont(font);
            }
        }
        fonts.clear();
    }
};

FontStore& store() {
    static FontStore fonts;
    return fonts;
}

std::string lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative char values,
    // which UTF-8 bytes can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Rounds to whole pixels, from 1 to 1000: 23.6 and 24.2 both become 24 and so share one open font,
// and 0.2 becomes 1.
int pixelSize(float size) {
    return std::clamp(static_cast<int>(std::lround(size)), 1, 1000);
}

// The returned font belongs to the store: callers must not close it, and it is valid until
// closeAll. Null means failure, with the message set if error is given.
TTF_Font* openFont(const std::string& file, float size, int outline, std::string* error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (error) {
            *error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        }
        return nullptr;
    }
    const FontKey key{file, pixelSize(size), std::max(0, outline)};
    FontStore& fonts = store();
    if (auto found = fonts.fonts.find(key); found != fonts.fonts.end()) {
        return found->second;
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), key.size);
    if (!font) {
        if (error) {
            *error = "cannot open font \"" + file + "\": " + TTF_GetError();
        }
        return nullptr;
    }
    if (key.outline > 0) {
        TTF_SetFontOutline(font, key.outline);
    }
    fonts.fonts.emplace(key, font);
    return font;
}

int toTtfAlign(TextHAlignment alignment) {
    switch (alignment) {
        case TextHAlignment::Center:
            return TTF_WRAPPED_ALIGN_CENTER;
        case TextHAlignment::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        case TextHAlignment::Left:
            break;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

// The caller owns the returned surface, which is null on failure.
SDL_Surface* renderWith(TTF_Font* font, const std::string& text, const Color4B& color,
                        int wrapWidth, TextHAlignment alignment) {
    // Alignment is a lasting setting of the font, and fonts are shared between calls, so it is set
    // before each rendering.
    TTF_SetFontWrappedAlign(font, toTtfAlign(alignment));
    const SDL_Color sdlColor{color.r, color.g, color.b, color.a};
    return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), sdlColor,
                                          static_cast<Uint32>(std::max(0, wrapWidth)));
}

}  // namespace

std::string defaultFontFile(bool bold) {
    return bold ? BOLD_FONT : REGULAR_FONT;
}

// The bold test looks at the whole name in lower case, so "Arial Black" gets the bold face. It
// also serves font files that are not found: a missing "Title-Bold.ttf" gives the bold system face
// and sets fellBack. A plain name such as "Arial" leaves fellBack false.
std::string resolveFontFile(const std::string& nameOrFile, bool* fellBack) {
    if (fellBack) {
        *fellBack = false;
    }
    const std::string name = lower(nameOrFile);
    const bool bold = name.find("bold") != std::string::npos ||
                      name.find("impact") != std::string::npos ||
                      name.find("black") != std::string::npos;
    const std::string extension = FileUtils::getFileExtension(nameOrFile);
    if (extension == ".ttf" || extension == ".otf" || extension == ".ttc") {
        const std::string fullPath = FileUtils::getInstance().fullPathForFilename(nameOrFile);
        if (!fullPath.empty()) {
            return fullPath;
        }
        if (fellBack) {
            *fellBack = true;
        }
    }
    return defaultFontFile(bold);
}

std::optional<Image> renderText(const std::string& text, const TextStyle& style, int wrapWidth,
                                TextHAlignment alignment, std::string* error) {
    if (text.empty()) {
        return Image();
    }
    TTF_Font* font = openFont(style.fontFile, style.fontSize, 0, error);
    if (!font) {
        return std::nullopt;
    }
    SDL_Surface* fill = renderWith(font, text, style.color, wrapWidth, alignment);
    if (!fill) {
        if (error) {
            *error = "cannot draw text with \"" + style.fontFile + "\": " + TTF_GetError();
        }
        return std::nullopt;
    }
    if (style.outlineSize <= 0) {
        return imageFromSurface(fill, style.fontFile, error);
    }
    // The outline is the same text drawn with an outlined face, the fill laid over its middle.
    TTF_Font* outlined = openFont(style.fontFile, style.fontSize, style.outlineSize, error);
    SDL_Surface* outline =
        outlined ? renderWith(outlined, text, style.outlineColor,
                              wrapWidth > 0 ? wrapWidth + 2 * style.outlineSize : 0, alignment)
                 : nullptr;
    // Without an outline the text is still returned, with its fill alone.
    if (!outline) {
        return imageFromSurface(fill, style.fontFile, error);
    }
    // Blending lets the outline show through the transparent parts of the fill instead of being
    // overwritten by them.
    SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
    // The outlined surface has a margin of outlineSize at the left and top, so the fill moves by
    // that much to sit centred on it.
    SDL_Rect place{style.outlineSize, style.outlineSize, fill->w, fill->h};
    SDL_BlitSurface(fill, nullptr, outline, &place);
    SDL_FreeSurface(fill);
    return imageFromSurface(outline, style.fontFile, error);
}

float lineHeightOf(const std::string& fontFile, float fontSize) {
    // Uses the plain face, so an outline does not add to the height.
    TTF_Font* font = openFont(fontFile, fontSize, 0, nullptr);
    return font ? static_cast<float>(TTF_FontLineSkip(font)) : 0.0f;
}

void closeAllFonts() {
    store().closeAll();
}

}  // namespace engine
