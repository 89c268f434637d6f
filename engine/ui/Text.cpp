/*
 * Shows a string through a label that is built lazily and kept between frames. Setters store the
 * new value and mark the label dirty, and those that can affect layout also go through refreshSize
 * to update the content size at once. The next draw with a canvas and some text then rebuilds the
 * label. Layout code can therefore read the size before anything has been drawn.
 */
#include "engine/ui/Text.h"

#include "engine/render/Canvas.h"
#include "engine/ui/WidgetPicture.h"

namespace engine {

RefPtr<Text> Text::create() {
    return createInitialized<Text>();
}

RefPtr<Text> Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    return createInitialized<Text>(text, fontName, fontSize);
}

bool Text::init() {
    return Widget::init();
}

bool Text::init(const std::string& text, const std::string& fontName, float fontSize) {
    if (!Widget::init()) {
        return false;
    }
    m_text = text;
    m_style.fontName = fontName;
    m_style.fontSize = fontSize;
    refreshSize();
    return true;
}

void Text::setString(const std::string& text) {
    if (text != m_text) {
        m_text = text;
        refreshSize();
    }
}

std::size_t Text::getStringLength() const {
    std::size_t count = 0;
    for (unsigned char c : m_text) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. The bytes C3 A9 (é)
        // count as one, since only C3 passes.
        if ((c & 0xC0u) != 0x80u) {
            ++count;
        }
    }
    return count;
}

void Text::setFontName(const std::string& fontName) {
    m_style.fontName = fontName;
    refreshSize();
}

void Text::setFontSize(float fontSize) {
    // Zero or less becomes 0 for a bitmap font, keeping its own size, but 1 for other fonts.
    m_style.fontSize = fontSize > 0.0f ? fontSize : (m_style.bitmapFont ? 0.0f : 1.0f);
    refreshSize();
}

void Text::setTextAreaSize(const Size& size) {
    m_areaSize = size;
    refreshSize();
}

void Text::enableOutline(const Color4B& color, int size) {
    m_outlineColor = color;
    m_outlineSize = size > 0 ? size : 0;
    // Only the label is remade; the outline doesn't change the content size.
    m_labelDirty = true;
}

Size Text::getTextSize() const {
    return measureText(m_style, m_text);
}

void Text::draw(DrawContext& context, const AffineTransform& nodeToWorld) {
    Canvas* canvas = Canvas::from(context);
    if (canvas == nullptr || m_text.empty()) {
        return;
    }
    // Both sides must be positive, as in refreshSize; an area of 200 by 0 counts as none.
    const bool area = m_areaSize.width > 0.0f && m_areaSize.height > 0.0f;
    if (!m_label || m_labelDirty) {
        m_label =
            m_style.bitmapFont
                ? Label::createWithBMFont(m_style.fontName, m_text, m_hAlignment)
                : Label::createWithTTF(m_text, m_style.fontName, m_style.fontSize,
                                       area ? m_areaSize : Size(), m_hAlignment, m_vAlignment);
        if (m_style.bitmapFont) {
            if (m_style.fontSize > 0.0f) {
                m_label->setFontSize(m_style.fontSize);
            }
        } else {
            m_label->setTextColor(m_textColor);
        }
        if (m_outlineSize > 0) {
            m_label->enableOutline(m_outlineColor, m_outlineSize);
        }
        m_label->setAnchorPoint(Vec2(0.5f, 0.5f));
        m_labelDirty = false;
    }
    const Size& size = getContentSize();
    m_label->setPosition(size.width * 0.5f, size.height * 0.5f);
    // Position, tint and opacity are set on every draw, so changes to them or to the widget's size
    // need no rebuild.
    m_label->setColor(widgetTint(getDisplayedColor(), !isBright()));
    m_label->setOpacity(getDisplayedOpacity());
    canvas->drawSubtree(*m_label, nodeToWorld);
}

void Text::refreshSize() {
    m_labelDirty = true;
    if (m_areaSize.width > 0.0f && m_areaSize.height > 0.0f) {
        setContentSize(m_areaSize);
    } else {
        setContentSize(getTextSize());
    }
}

RefPtr<TextBMFont> TextBMFont::create() {
    return createInitialized<TextBMFont>();
}

RefPtr<TextBMFont> TextBMFont::create(const std::string& text, const std::string& fntFile) {
    return createInitialized<TextBMFont>(text, fntFile);
}

bool TextBMFont::init() {
    setBitmapFont(true);
    return Text::init();
}

bool TextBMFont::init(const std::string& text, const std::string& fntFile) {
    // Must come before Text::init, which measures the text using this flag.
    setBitmapFont(true);
    // The 0 goes straight into the style, past setFontSize, and leaves the font at its own size.
    return Text::init(text, fntFile, 0.0f);
}

}  // namespace engine
