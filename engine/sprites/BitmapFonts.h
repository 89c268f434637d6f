#pragma once

#include <map>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {

// The look a bitmap-font name stands for ("fonts/gold_big.fnt"): we draw every label with
// TrueType fonts, so each such name resolves to a font, a size, a colour and an outline.
struct BitmapFontStyle {
    std::string font;  // a font file or system font name, as resolveFontFile takes it
    float fontSize = 32.0f;
    Color3B color = Color3B::white();
    int outlineSize = 0;
    Color3B outlineColor = Color3B::black();
};

// Names registered in code or from a JSON file ({"fonts/gold_big.fnt": {"font":
// "fonts/impact.ttf", "size": 64, "color": "#FFD040", "outline": 3, "outlineColor":
// "#5A2800"}}); any other name is read for hints: a size in points ("_42pt", "_70"), a colour
// word ("gold", "grey", "white", "red", "green", "blue"), "big" for a large size.
class BitmapFontRegistry {
public:
    static BitmapFontRegistry& getInstance();

    void registerFont(const std::string& name, const BitmapFontStyle& style);
    // Bad entries are reported by file, key and value and skipped; the rest are registered.
    bool loadFromFile(const std::string& jsonFile, std::string* error = nullptr);
    BitmapFontStyle resolve(const std::string& name) const;
    bool isRegistered(const std::string& name) const { return m_styles.count(name) != 0; }
    void clear() { m_styles.clear(); }

    // The style read from the name alone.
    static BitmapFontStyle styleFromName(const std::string& name);

private:
    std::map<std::string, BitmapFontStyle> m_styles;
};

}  // namespace engine
