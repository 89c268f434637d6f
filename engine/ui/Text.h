#pragma once

#include <string>

#include "engine/render/TextRenderer.h"
#include "engine/sprites/Label.h"
#include "engine/ui/UiBackend.h"
#include "engine/ui/Widget.h"

namespace engine {

// A line (or lines) of text in a TTF or system font. Without a fixed text area the content size
// follows the text; with one the text is aligned inside it.
class Text : public Widget {
public:
    static RefPtr<Text> create();
    static RefPtr<Text> create(const std::string& text, const std::string& fontName,
                               float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    // Characters, not bytes.
    std::size_t getStringLength() const;

    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return m_style.fontName; }
    // For bitmap fonts 0 keeps the font's own size.
    void setFontSize(float fontSize);
    float getFontSize() const { return m_style.fontSize; }
    const WidgetFont& getWidgetFont() const { return m_style; }

    void setTextColor(const Color4B& color) {
        m_textColor = color;
        m_labelDirty = true;
    }
    const Color4B& getTextColor() const { return m_textColor; }
    // A zero size lets the text size the widget.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const { return m_areaSize; }
    void setTextHorizontalAlignment(TextHAlignment alignment) {
        m_hAlignment = alignment;
        m_labelDirty = true;
    }
    TextHAlignment getTextHorizontalAlignment() const { return m_hAlignment; }
    void setTextVerticalAlignment(TextVAlignment alignment) {
        m_vAlignment = alignment;
        m_labelDirty = true;
    }
    TextVAlignment getTextVerticalAlignment() const { return m_vAlignment; }

    void enableOutline(const Color4B& color, int size);
    void disableOutline() {
        m_outlineSize = 0;
        m_labelDirty = true;
    }
    int getOutlineSize() const { return m_outlineSize; }
    const Color4B& getOutlineColor() const { return m_outlineColor; }

    // The size the text itself needs, whatever the area.
    Size getTextSize() const;

    void draw(DrawContext& context, const AffineTransform& nodeToWorld) override;

    Text() = default;
    bool init() override;
    bool init(const std::string& text, const std::string& fontName, float fontSize);

protected:
    ~Text() override = default;

    // Bitmap fonts start at their own registered size (a font size of 0).
    void setBitmapFont(bool bitmapFont) {
        m_style.bitmapFont = bitmapFont;
        if (bitmapFont) {
            m_style.fontSize = 0.0f;
        }
    }
    void refreshSize();

private:
    std::string m_text;
    WidgetFont m_style;
    Color4B m_textColor;
    Size m_areaSize;
    TextHAlignment m_hAlignment = TextHAlignment::Left;
    TextVAlignment m_vAlignment = TextVAlignment::Top;
    Color4B m_outlineColor{0, 0, 0, 255};
    int m_outlineSize = 0;
    RefPtr<Label> m_label;  // made at the first draw, remade after a change
    bool m_labelDirty = true;
};

// Text in a bitmap font. The font names the game uses (".fnt") resolve to a font, size and
// colour in the renderer; here the name is kept as given.
class TextBMFont : public Text {
public:
    static RefPtr<TextBMFont> create();
    static RefPtr<TextBMFont> create(const std::string& text, const std::string& fntFile);

    void setFntFile(const std::string& fntFile) { setFontName(fntFile); }
    const std::string& getFntFile() const { return getFontName(); }

    TextBMFont() = default;
    bool init() override;
    bool init(const std::string& text, const std::string& fntFile);

protected:
    ~TextBMFont() override = default;
};

}  // namespace engine
