#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

// A text node. System-font and TrueType labels take a font name or file and a size;
// bitmap-font labels take a ".fnt" name that BitmapFontRegistry resolves to a font, size,
// colour and outline. The text is drawn into a texture only when text, font, size, colour or
// dimensions change, never per frame. Anchored at its centre; its content size is the text's
// size, or the dimensions when set. Sizes are in design units.
//
// A font that cannot be opened is reported once, naming the file; the label then uses the
// system's default font. A label never fails to be created.
class Label : public Node {
public:
    enum class Type { SystemFont, TTF, BMFont };

    static RefPtr<Label> create();
    static RefPtr<Label> createWithSystemFont(const std::string& text, const std::string& font,
                                              float fontSize, const Size& dimensions = Size(),
                                              TextHAlignment hAlignment = TextHAlignment::Left,
                                              TextVAlignment vAlignment = TextVAlignment::Top);
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile,
                                       float fontSize, const Size& dimensions = Size(),
                                       TextHAlignment hAlignment = TextHAlignment::Left,
                                       TextVAlignment vAlignment = TextVAlignment::Top);
    static RefPtr<Label> createWithBMFont(const std::string& bmfontName, const std::string& text,
                                          TextHAlignment hAlignment = TextHAlignment::Left,
                                          float maxLineWidth = 0.0f);

    Label();
    bool init() override;
    bool init(Type type, const std::string& fontNameOrFile, float fontSize,
              const std::string& text);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }

    Type getLabelType() const { return m_type; }
    // The font as given (a name, a ".ttf" or a ".fnt") and the font file drawn with.
    const std::string& getFontName() const { return m_fontName; }
    const std::string& getFontFile() const { return m_style.fontFile; }

    // The size of the glyphs. For bitmap fonts the registered size; set it to draw larger.
    void setFontSize(float size);
    float getFontSize() const { return m_style.fontSize; }
    void setSystemFontSize(float size) { setFontSize(size); }
    float getSystemFontSize() const { return getFontSize(); }
    void setSystemFontName(const std::string& font);
    void setTTFFont(const std::string& fontFile);
    void setBMFontFilePath(const std::string& bmfontName);

    // Text colour (multiplied by the node's colour when drawn).
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return m_style.color; }
    void enableOutline(const Color4B& color, int size);
    void disableOutline();

    // A fixed box: text wraps at its width and is aligned inside it. (0, 0) sizes to the text.
    void setDimensions(float width, float height);
    Size getDimensions() const { return m_dimensions; }
    void setWidth(float width) { setDimensions(width, m_dimensions.height); }
    // Bitmap-font labels wrap at this width (0 for no wrapping).
    void setMaxLineWidth(float width);
    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, m_vAlign); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(m_hAlign, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
    TextVAlignment getVerticalAlignment() const { return m_vAlign; }

    // Height of one line and the lines the text takes, as laid out now.
    float getLineHeight() const;
    int getStringNumLines() const;
    // The size of the drawn text itself (without the dimensions' box).
    Size getTextSize() const;

    // The texture holding the drawn text; null for an empty text.
    Texture* getTexture() const;

    void draw(DrawContext& context, const AffineTransform& nodeToWorld) override;

protected:
    ~Label() override = default;

private:
    // Draws the text again and takes its size; every setter that changes the look calls it.
    void refresh();
    void applyBitmapFont(const std::string& name);

    Type m_type = Type::SystemFont;
    std::string m_text;
    std::string m_fontName;
    TextStyle m_style;
    Size m_dimensions;
    float m_maxLineWidth = 0.0f;
    TextHAlignment m_hAlign = TextHAlignment::Left;
    TextVAlignment m_vAlign = TextVAlignment::Top;

    // The text drawn at the size it takes on screen, when that differs much from design units:
    // glyphs rasterised for their pixels stay sharp where a scaled copy would blur.
    const Texture& textureForScale(float pixelsPerUnit);

    RefPtr<Texture> m_texture;
    RefPtr<Texture> m_screenTexture;  // kept and refilled, so the device reuses its upload
    float m_screenScale = 0.0f;
    bool m_screenStale = true;
    Size m_textSize;
    int m_lines = 0;
    bool m_reportedFont = false;
};

}  // namespace engine
