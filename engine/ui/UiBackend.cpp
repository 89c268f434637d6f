/*
 * Answers how large a picture or text will be before anything is drawn, through two replaceable
 * functions kept in one shared slot. The slot starts with functions that build a temporary sprite
 * or label and read its content size. Each measuring call looks at the slot afresh, so installing
 * another backend affects later measurements only. Either function may be empty: pictures then
 * have no size, and texts fall back to the fixed-advance estimate.
 */
#include "engine/ui/UiBackend.h"

#include <algorithm>
#include <cstddef>

#include "engine/files/FileUtils.h"
#include "engine/sprites/Label.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"

namespace engine {
namespace {

std::optional<Size> rendererPictureSize(const std::string& picture);
Size rendererTextSize(const WidgetFont& style, const std::string& text);

// Built on the first call, so it can be used from other static initialisers whatever their order.
UiBackend& backendSlot() {
    static UiBackend backend{rendererPictureSize, rendererTextSize};
    return backend;
}

// Code points, not bytes: UTF-8 continuation bytes do not start a character.
std::size_t countCharacters(const std::string& text, std::size_t begin, std::size_t end) {
    std::size_t count = 0;
    for (std::size_t i = begin; i < end; ++i) {
        // The top two bits of a continuation byte are 10. The bytes C3 A9 of "é" mask to C0 and
        // 80, so only the first one counts.
        if ((static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u) {
            ++count;
        }
    }
    return count;
}

std::optional<Size> rendererPictureSize(const std::string& picture) {
    RefPtr<Sprite> sprite;
    // A sprite frame wins over a file of the same name.
    if (SpriteFrameCache::getInstance().getSpriteFrameByName(picture) != nullptr) {
        sprite = Sprite::createWithSpriteFrameName(picture);
    } else if (FileUtils::getInstance().isFileExist(picture)) {
        sprite = Sprite::create(picture);
    }
    if (!sprite) {
        return std::nullopt;
    }
    return sprite->getContentSize();
}

Size rendererTextSize(const WidgetFont& style, const std::string& text) {
    RefPtr<Label> label = style.bitmapFont
                              ? Label::createWithBMFont(style.fontName, text)
                              : Label::createWithTTF(text, style.fontName, style.fontSize);
    // Bitmap labels are created without a size, so a requested one is applied afterwards; zero or
    // less leaves the label as created.
    if (style.bitmapFont && style.fontSize > 0.0f) {
        label->setFontSize(style.fontSize);
    }
    return label->getContentSize();
}

}  // namespace

Size measureTextByEstimate(const WidgetFont& style, const std::string& text) {
    constexpr float ADVANCE = 0.55f;      // average glyph width per point of font size
    constexpr float LINE_HEIGHT = 1.25f;  // line spacing per point of font size
    const float fontSize = style.fontSize > 0.0f ? style.fontSize : 32.0f;
    std::size_t widest = 0;
    std::size_t lines = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // The index runs one past the text so that the last line is measured without a trailing
        // newline. "ab\ncde" at size 20 gives 3 characters and 2 lines: 33 wide, 50 high. Empty
        // text still counts as one line.
        if (i == text.size() || text[i] == '\n') {
            widest = std::max(widest, countCharacters(text, lineStart, i));
            if (i < text.size()) {
                ++lines;
            }
            lineStart = i + 1;
        }
    }
    return {static_cast<float>(widest) * fontSize * ADVANCE,
            static_cast<float>(lines) * fontSize * LINE_HEIGHT};
}

void setUiBackend(UiBackend backend) {
    backendSlot() = std::move(backend);
}

const UiBackend& getUiBackend() {
    return backendSlot();
}

std::optional<Size> measurePicture(const std::string& picture) {
    const UiBackend& backend = backendSlot();
    if (picture.empty() || !backend.pictureSize) {
        return std::nullopt;
    }
    return backend.pictureSize(picture);
}

Size measureText(const WidgetFont& style, const std::string& text) {
    const UiBackend& backend = backendSlot();
    if (backend.measureText) {
        return backend.measureText(style, text);
    }
    return measureTextByEstimate(style, text);
}

}  // namespace engine
