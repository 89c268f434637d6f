// Text fitting for the screens' labels. Lives apart from CommonModuleUtils.cpp so that the
// service modules' library does not pull in the widgets.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/sprites/BitmapFonts.h"
#include "engine/sprites/Label.h"
#include "engine/ui/Text.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ModuleLog.h"

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

// Lays a widget's text out the way its drawn label writes it (same font, size and outline),
// so the fit can be tried at any font size without touching the widget.
class TextMeasure {
public:
    TextMeasure(const engine::Text& text, const engine::Size& box)
        : m_paragraphs(split(text.getString(), '\n')),
          m_box(box),
          m_wraps(!text.getWidgetFont().bitmapFont) {
        m_line = makeLabel(text);
        m_startSize = m_line->getFontSize();
        if (m_wraps) {
            m_wrapped = makeLabel(text);
            m_wrapped->setDimensions(box.width, 0.0f);
            m_wrapped->setString(text.getString());
        }
    }

    float startSize() const { return m_startSize; }

    // Lines = ceiling of the rendered width over the box width, per paragraph, and never fewer
    // than the label really takes when it wraps at the box width (whole words move to the next
    // line, so the estimate alone can come up short). The text is too wide when a line, or a
    // word that cannot be broken, is wider than the box. Bitmap-font texts are drawn on their
    // own lines only, never wrapped, so each paragraph is one line there.
    bool fits(float fontSize) {
        m_line->setString("");  // so that the size change draws nothing
        m_line->setFontSize(fontSize);
        m_widths.clear();
        float lines = 0.0f;
        float widest = 0.0f;
        std::vector<const std::string*> wrappedParagraphs;
        for (const std::string& paragraph : m_paragraphs) {
            const float width = widthOf(paragraph);
            if (width <= m_box.width || !m_wraps) {
                lines += 1.0f;
                widest = std::max(widest, width);
            } else {
                lines += std::ceil(width / m_box.width);
                wrappedParagraphs.push_back(&paragraph);
            }
        }
        if (m_wraps) {
            m_wrapped->setFontSize(fontSize);
            lines = std::max(lines, static_cast<float>(m_wrapped->getStringNumLines()));
            widest = std::max(widest, m_wrapped->getTextSize().width);
        }
        if (widest > m_box.width || lines * m_line->getLineHeight() > m_box.height) {
            return false;
        }
        // Words are measured last, and only at sizes where everything else fits: most sizes
        // tried are refused by the height alone.
        for (const std::string* paragraph : wrappedParagraphs) {
            for (const std::string& word : split(*paragraph, ' ')) {
                if (widthOf(word) > m_box.width) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    static engine::RefPtr<engine::Label> makeLabel(const engine::Text& text) {
        const engine::WidgetFont& font = text.getWidgetFont();
        engine::RefPtr<engine::Label> label =
            font.bitmapFont ? engine::Label::createWithBMFont(font.fontName, "")
                            : engine::Label::createWithTTF("", font.fontName, font.fontSize);
        if (text.getOutlineSize() > 0) {
            label->enableOutline(text.getOutlineColor(), text.getOutlineSize());
        }
        // A bitmap font at size 0 draws at its own registered size.
        if (font.fontSize > 0.0f) {
            label->setFontSize(font.fontSize);
        }
        return label;
    }

    float widthOf(const std::string& piece) {
        if (piece.empty()) {
            return 0.0f;
        }
        auto [found, added] = m_widths.try_emplace(piece, 0.0f);
        if (added) {
            m_line->setString(piece);
            found->second = m_line->getTextSize().width;
        }
        return found->second;
    }

    std::vector<std::string> m_paragraphs;
    engine::Size m_box;
    bool m_wraps = true;
    engine::RefPtr<engine::Label> m_line;     // one piece at a time, unwrapped
    engine::RefPtr<engine::Label> m_wrapped;  // the whole text wrapped at the box width
    std::map<std::string, float> m_widths;    // at the size being tried
    float m_startSize = 1.0f;
};

// The size the text is drawn at: a bitmap font at size 0 uses its registered size.
float drawnFontSize(const engine::Text& text) {
    const engine::WidgetFont& font = text.getWidgetFont();
    if (font.bitmapFont && !(font.fontSize > 0.0f)) {
        return engine::BitmapFontRegistry::getInstance().resolve(font.fontName).fontSize;
    }
    return font.fontSize;
}

std::string describe(const engine::Text& text) {
    return "label \"" + text.getName() + "\" (\"" + text.getString() + "\")";
}

}  // namespace

float CommonModuleUtils::autofitString(engine::Text* text) {
    if (text == nullptr) {
        modulecommon::logModuleLine("autofitString: no label to fit");
        return 0.0f;
    }
    const float current = drawnFontSize(*text);
    if (text->getString().empty()) {
        return current;
    }
    const engine::Size box = text->getContentSize();
    if (!(box.width > 0.0f) || !(box.height > 0.0f)) {
        modulecommon::logModuleLine("autofitString: " + describe(*text) +
                                    " has no box to fit into; font size kept");
        return current;
    }
    TextMeasure measure(*text, box);
    const float start = measure.startSize();
    float size = start;
    while (size > 1.0f && !measure.fits(size)) {
        size = std::max(1.0f, size - 1.0f);
    }
    if (size != start) {
        text->setFontSize(size);
    }
    return size;
}

float CommonModuleUtils::autofitString(engine::TextBMFont* bitmapText) {
    return autofitString(static_cast<engine::Text*>(bitmapText));
}

void CommonModuleUtils::autofitString(engine::Node* bitmapText, const engine::Size& size,
                                      float padding) {
    if (bitmapText == nullptr) {
        modulecommon::logModuleLine("autofitString: no label to fit");
        return;
    }
    const float available = size.width - 2.0f * padding;
    const float width = bitmapText->getContentSize().width * std::fabs(bitmapText->getScaleX());
    if (!(width > available)) {
        return;
    }
    if (!(available > 0.0f)) {
        // Shrinking to nothing would hide the text; a missing box is a layout fault to see.
        modulecommon::logModuleLine("autofitString: label \"" + bitmapText->getName() +
                                    "\" has no room to fit into (width " +
                                    std::to_string(size.width) + ", padding " +
                                    std::to_string(padding) + "); scale kept");
        return;
    }
    const float factor = available / width;
    bitmapText->setScale(bitmapText->getScaleX() * factor, bitmapText->getScaleY() * factor);
}
