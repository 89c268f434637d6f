/*
 * Rasterises a string with its font, colour and outline into a texture and draws that texture as a
 * node. Creation and the look-changing setters end in refresh(), which renders the text at design
 * size and derives the content size and line count from the image. draw() places the text in its
 * box and asks textureForScale() whether the design texture will do or a second one, rendered for
 * the on-screen scale, is needed. refresh() marks that second texture stale, so it is rebuilt no
 * earlier than the next draw that wants it.
 */
#include "engine/sprites/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/Canvas.h"
#include "engine/sprites/BitmapFonts.h"

namespace engine {

RefPtr<Label> Label::create() {
    return createInitialized<Label>();
}

RefPtr<Label> Label::createWithSystemFont(const std::string& text, const std::string& font,
                                          float fontSize, const Size& dimensions,
                                          TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // The box and alignment go in before init(), because init() ends in refresh(), which reads
    // them for wrapping and layout. Set afterwards, they would need another refresh() to show.
    RefPtr<Label> label = makeRef<Label>();
    label->m_dimensions = dimensions;
    label->m_hAlign = hAlignment;
    label->m_vAlign = vAlignment;
    label->init(Type::SystemFont, font, fontSize, text);
    return label;
}

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile,
                                   float fontSize, const Size& dimensions,
                                   TextHAlignment hAlignment, TextVAlignment vAlignment) {
    RefPtr<Label> label = makeRef<Label>();
    label->m_dimensions = dimensions;
    label->m_hAlign = hAlignment;
    label->m_vAlign = vAlignment;
    label->init(Type::TTF, fontFile, fontSize, text);
    return label;
}

RefPtr<Label> Label::createWithBMFont(const std::string& bmfontName, const std::string& text,
                                      TextHAlignment hAlignment, float maxLineWidth) {
    // As in the other factories, the wrap width must be in place before init() renders the text.
    // The size passed to init() is not used for this type: applyBitmapFont() takes it from the
    // registry.
    RefPtr<Label> label = makeRef<Label>();
    label->m_hAlign = hAlignment;
    label->m_maxLineWidth = maxLineWidth;
    label->init(Type::BMFont, bmfontName, 0.0f, text);
    return label;
}

Label::Label() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_style.fontFile = defaultFontFile(false);
}

bool Label::init() {
    return init(Type::SystemFont, "", 24.0f, "");
}

// Serves both creation and a later change of font, when the setters pass the current text back in.
// A missing font is reported but does not make it fail; the result is always true.
bool Label::init(Type type, const std::string& fontNameOrFile, float fontSize,
                 const std::string& text) {
    m_type = type;
    m_text = text;
    m_reportedFont = false;
    if (type == Type::BMFont) {
        applyBitmapFont(fontNameOrFile);
    } else {
        m_fontName = fontNameOrFile;
        bool fellBack = false;
        m_style.fontFile = resolveFontFile(fontNameOrFile, &fellBack);
        if (fellBack) {
            std::fprintf(stderr, "[render] font \"%s\" not found; label \"%s\" uses %s\n",
                         fontNameOrFile.c_str(), text.c_str(), m_style.fontFile.c_str());
            m_reportedFont = true;
        }
        // A size of zero or below becomes 24, so the renderer is not handed an unusable size from
        // here.
        m_style.fontSize = fontSize > 0.0f ? fontSize : 24.0f;
    }
    refresh();
    return true;
}

// Takes the whole look from the registry, not just the font: size, colour and outline set earlier
// on the label are overwritten, and both colours become fully opaque. Callers that want their own
// look must set it after this.
void Label::applyBitmapFont(const std::string& name) {
    m_fontName = name;
    const BitmapFontStyle style = BitmapFontRegistry::getInstance().resolve(name);
    bool fellBack = false;
    m_style.fontFile = resolveFontFile(style.font, &fellBack);
    if (fellBack && !m_reportedFont) {
        std::fprintf(stderr, "[render] font \"%s\" of bitmap font \"%s\" not found; using %s\n",
                     style.font.c_str(), name.c_str(), m_style.fontFile.c_str());
        m_reportedFont = true;
    }
    m_style.fontSize = style.fontSize;
    m_style.color = Color4B{style.color.r, style.color.g, style.color.b, 255};
    m_style.outlineSize = style.outlineSize;
    m_style.outlineColor =
        Color4B{style.outlineColor.r, style.outlineColor.g, style.outlineColor.b, 255};
}

void Label::setString(const std::string& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    refresh();
}

// A size of zero or below is ignored and the present size stays, unlike in init(), which replaces
// it with 24.
void Label::setFontSize(float size) {
    if (size <= 0.0f || size == m_style.fontSize) {
        return;
    }
    m_style.fontSize = size;
    refresh();
}

// Only the font file and name change here: init() leaves colour and outline alone for this type,
// and the current size is handed back to it.
void Label::setSystemFontName(const std::string& font) {
    init(Type::SystemFont, font, m_style.fontSize, m_text);
}

void Label::setTTFFont(const std::string& fontFile) {
    init(Type::TTF, fontFile, m_style.fontSize, m_text);
}

void Label::setBMFontFilePath(const std::string& bmfontName) {
    init(Type::BMFont, bmfontName, 0.0f, m_text);
}

void Label::setTextColor(const Color4B& color) {
    if (color == m_style.color) {
        return;
    }
    m_style.color = color;
    refresh();
}

void Label::enableOutline(const Color4B& color, int size) {
    m_style.outlineColor = color;
    // A negative size counts as 0, which means no outline.
    m_style.outlineSize = size > 0 ? size : 0;
    refresh();
}

void Label::disableOutline() {
    if (m_style.outlineSize != 0) {
        m_style.outlineSize = 0;
        refresh();
    }
}

void Label::setDimensions(float width, float height) {
    // Negative sides become 0, and 0 leaves that side to the text: setDimensions(-5, 40) gives a
    // box 40 high and as wide as the text.
    const Size dimensions(std::max(0.0f, width), std::max(0.0f, height));
    if (dimensions == m_dimensions) {
        return;
    }
    m_dimensions = dimensions;
    refresh();
}

void Label::setMaxLineWidth(float width) {
    // Has an effect on wrapping only while the box has no width, since refresh() prefers the
    // box's.
    m_maxLineWidth = std::max(0.0f, width);
    refresh();
}

void Label::setAlignment(TextHAlignment hAlignment) {
    setAlignment(hAlignment, m_vAlign);
}

// Horizontal alignment is passed to the text renderer and so is part of the texture, besides
// placing the block in draw(). Vertical alignment is read in draw() alone.
void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == m_hAlign && vAlignment == m_vAlign) {
        return;
    }
    m_hAlign = hAlignment;
    m_vAlign = vAlignment;
    refresh();
}

float Label::getLineHeight() const {
    return lineHeightOf(m_style.fontFile, m_style.fontSize);
}

int Label::getStringNumLines() const {
    return m_lines;
}

Size Label::getTextSize() const {
    return m_textSize;
}

Texture* Label::getTexture() const {
    return m_texture.get();
}

// Renders at design size, then updates everything that depends on the image: text size, line
// count, texture and content size. Whatever goes wrong with the font, it ends with a consistent
// state, at worst an empty label.
void Label::refresh() {
    m_screenStale = true;
    // The box's width wins over the maximum line width; 0 in both means no wrapping.
    const float wrap = m_dimensions.width > 0.0f ? m_dimensions.width : m_maxLineWidth;
    std::string error;
    std::optional<Image> image =
        renderText(m_text, m_style, static_cast<int>(std::floor(wrap)), m_hAlign, &error);
    // Retrying makes sense only if the failed file was not already a default one. The replacement
    // is stored in m_style, so later refreshes go straight to the default font and do not repeat
    // the message.
    if (!image && m_style.fontFile != defaultFontFile(false) &&
        m_style.fontFile != defaultFontFile(true)) {
        // A damaged font file: say so once, then write with the system's font.
        std::fprintf(stderr, "[render] %s; label \"%s\" uses the default font\n", error.c_str(),
                     m_text.c_str());
        m_style.fontFile = defaultFontFile(false);
        image = renderText(m_text, m_style, static_cast<int>(std::floor(wrap)), m_hAlign, &error);
    }
    if (!image) {
        std::fprintf(stderr, "[render] label \"%s\": %s\n", m_text.c_str(), error.c_str());
        // An empty image lets the steps below run as for an empty text: zero text size, no lines
        // and no texture.
        image = Image();
    }
    const float lineHeight = getLineHeight();
    m_textSize = Size(static_cast<float>(image->width), static_cast<float>(image->height));
    // The line count is worked out from the image's height, not from the text, so wrapped lines
    // count too. An image 50 high with a line height of 24 gives 2.08, rounded to 2; text that has
    // pixels counts as at least one line.
    m_lines = image->empty() || lineHeight <= 0.0f
                  ? 0
                  : std::max(1, static_cast<int>(std::lround(image->height / lineHeight)));
    if (image->empty()) {
        m_texture.reset();
    } else if (m_texture) {
        // Refilling the same Texture object keeps pointers from getTexture() pointing at the
        // current text. Its name still quotes the text it was created with.
        m_texture->updateImage(std::move(*image));
    } else {
        m_texture = Texture::create(std::move(*image), "label \"" + m_text + "\"");
    }
    // Each side is decided separately: a box of (200, 0) gives a content size 200 wide and as high
    // as the text.
    const bool boxed = m_dimensions.width > 0.0f || m_dimensions.height > 0.0f;
    setContentSize(boxed
                       ? Size(m_dimensions.width > 0.0f ? m_dimensions.width : m_textSize.width,
                              m_dimensions.height > 0.0f ? m_dimensions.height : m_textSize.height)
                       : m_textSize);
}

// Picks the texture to draw at a given number of screen pixels per design unit, rendering a new
// one if needed. m_texture must not be null, as every fallback returns it; draw() checks that
// first.
const Texture& Label::textureForScale(float pixelsPerUnit) {
    // Within 15% of design size, or of the last screen size, the texture at hand will do.
    constexpr float CLOSE_ENOUGH = 0.15f;
    // Written as a negated comparison so that NaN is caught along with zero and negative scales.
    // Scales above 8 also use the design texture, which bounds the size of the screen one.
    if (!(pixelsPerUnit > 0.0f) || std::fabs(pixelsPerUnit - 1.0f) <= CLOSE_ENOUGH ||
        pixelsPerUnit > 8.0f) {
        return *m_texture;
    }
    // The comparison is by ratio to the scale last rendered. After rendering at 2.0, a scale of
    // 2.2 gives 1.1 and reuses the texture, while 2.4 gives 1.2 and renders again, so a label
    // being zoomed is not rendered on every frame.
    if (m_screenTexture && !m_screenStale &&
        std::fabs(pixelsPerUnit / m_screenScale - 1.0f) <= CLOSE_ENOUGH) {
        return *m_screenTexture;
    }
    TextStyle style = m_style;
    style.fontSize = m_style.fontSize * pixelsPerUnit;
    // An outline must not vanish by rounding: size 2 at scale 0.2 is 0.4, which rounds to 0 and is
    // raised to 1.
    style.outlineSize =
        m_style.outlineSize > 0
            ? std::max(1, static_cast<int>(std::lround(m_style.outlineSize * pixelsPerUnit)))
            : 0;
    // The wrap width grows with the font so that lines break in about the same places as in the
    // design text; 0 stays 0.
    const float wrap =
        (m_dimensions.width > 0.0f ? m_dimensions.width : m_maxLineWidth) * pixelsPerUnit;
    std::optional<Image> image =
        renderText(m_text, style, static_cast<int>(std::floor(wrap)), m_hAlign, nullptr);
    // The saved scale and stale flag are left alone, so the next draw at this scale tries again.
    if (!image || image->empty()) {
        return *m_texture;
    }
    if (m_screenTexture) {
        m_screenTexture->updateImage(std::move(*image));
    } else {
        m_screenTexture = Texture::create(std::move(*image), m_texture->getName());
    }
    m_screenScale = pixelsPerUnit;
    m_screenStale = false;
    return *m_screenTexture;
}

void Label::draw(DrawContext& context, const AffineTransform& nodeToWorld) {
    Canvas* canvas = Canvas::from(context);
    if (!canvas || !m_texture) {
        return;
    }
    const Size& box = getContentSize();
    // Offsets of the text block within the box, y pointing up. Text of 120 by 24 in a box of 200
    // by 60 gets x 40 and y 18 when centred both ways, and y 36 at the top. Without a box all
    // offsets are 0.
    float x = 0.0f;
    if (m_hAlign == TextHAlignment::Center) {
        x = (box.width - m_textSize.width) * 0.5f;
    } else if (m_hAlign == TextHAlignment::Right) {
        x = box.width - m_textSize.width;
    }
    float y = box.height - m_textSize.height;  // top
    if (m_vAlign == TextVAlignment::Center) {
        y = (box.height - m_textSize.height) * 0.5f;
    } else if (m_vAlign == TextVAlignment::Bottom) {
        y = 0.0f;
    }
    const Color3B tint = getDisplayedColor();
    const ViewMapping& mapping = canvas->getViewMapping();
    // The length of each transformed axis gives its scale whatever the rotation. The two are
    // joined by their geometric mean, as the font has one size: 4 across and 1 up give 2.
    const float pixelsX = std::hypot(nodeToWorld.a, nodeToWorld.b) * mapping.scaleX;
    const float pixelsY = std::hypot(nodeToWorld.c, nodeToWorld.d) * mapping.scaleY;
    const Texture& texture = textureForScale(std::sqrt(pixelsX * pixelsY));
    const Rect pixels(Vec2(), texture.getContentSizeInPixels());
    // The screen-sized text keeps its own pixel size (a 1:1 blit), centred where the design
    // text would be.
    Rect destination(std::round(x), std::round(y), m_textSize.width, m_textSize.height);
    if (&texture == m_screenTexture.get()) {
        // Divides by the scale the texture was rendered at, not the current one, to get back to
        // design units: 250 pixels rendered at 2.0 are 125 units wide, and stay so while the
        // texture is reused at 2.2.
        const Size size = pixels.size * (1.0f / m_screenScale);
        destination = Rect(destination.getMidX() - size.width * 0.5f,
                           destination.getMidY() - size.height * 0.5f, size.width, size.height);
    }
    // The text colour is already in the texture's pixels, so only the node's colour and opacity
    // are applied here.
    canvas->drawTexture(texture, TextureRegion{pixels, false}, destination, nodeToWorld,
                        Color4B{tint.r, tint.g, tint.b, getDisplayedOpacity()});
}

}  // namespace engine
