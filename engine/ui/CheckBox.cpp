/*
 * Flips a selection when a touch is released, tells one listener, and draws a background with a
 * cross on top when selected. The pictures come from loadTextures, and draw() picks among them
 * from the enabled and selected states.
 */
#include "engine/ui/CheckBox.h"

#include "engine/render/Canvas.h"
#include "engine/ui/UiBackend.h"

namespace engine {

RefPtr<CheckBox> CheckBox::create() {
    return createInitialized<CheckBox>();
}

bool CheckBox::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

void CheckBox::loadTextures(const Pictures& pictures) {
    m_pictures = pictures;
    m_background.setName(pictures.background);
    m_backgroundSelected.setName(pictures.backgroundSelected);
    m_cross.setName(pictures.cross);
    m_backgroundDisabled.setName(pictures.backgroundDisabled);
    m_crossDisabled.setName(pictures.crossDisabled);
    // Only the background sets the size; if it cannot be measured, the present size stays.
    if (auto size = measurePicture(pictures.background)) {
        setContentSize(*size);
    }
}

void CheckBox::onReleased() {
    // Flipped before the callback, so isSelected() already agrees with the event.
    m_selected = !m_selected;
    if (m_selectCallback) {
        RefPtr<CheckBox> self(this);
        m_selectCallback(this, m_selected ? EventType::Selected : EventType::Unselected);
    }
}

void CheckBox::draw(DrawContext& context, const AffineTransform& nodeToWorld) {
    Canvas* canvas = Canvas::from(context);
    if (canvas == nullptr) {
        return;
    }
    const Rect area(Vec2(), getContentSize());
    const Color3B tint = widgetTint(getDisplayedColor(), !isBright());
    const std::uint8_t opacity = getDisplayedOpacity();
    WidgetPicture* background = &m_background;
    // Disabled is tested before selected; a state without its own picture falls through to the
    // next choice, ending at the plain background.
    if (!isEnabled() && !m_backgroundDisabled.empty()) {
        background = &m_backgroundDisabled;
    } else if (m_selected && !m_backgroundSelected.empty()) {
        background = &m_backgroundSelected;
    }
    background->draw(*canvas, area, nodeToWorld, tint, opacity);
    if (m_selected) {
        WidgetPicture& cross = !isEnabled() && !m_crossDisabled.empty() ? m_crossDisabled : m_cross;
        cross.draw(*canvas, area, nodeToWorld, tint, opacity);
    }
}

}  // namespace engine
