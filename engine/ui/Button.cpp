/*
 * Draws a button from up to three pictures and reacts to presses with a zoom and a click sound.
 * The enabled and highlighted states kept by the base class choose the picture. The title is a
 * child text made on first use and centred again when the text, font or size changes.
 */
#include "engine/ui/Button.h"

#include "engine/render/Canvas.h"

namespace engine {
namespace {

// One hook shared by all buttons, created on first use and empty until it is set.
Button::ClickSoundHook& defaultClickSound() {
    static Button::ClickSoundHook hook;
    return hook;
}

}  // namespace

RefPtr<Button> Button::create() {
    return createInitialized<Button>();
}

RefPtr<Button> Button::create(const std::string& normal, const std::string& pressed,
                              const std::string& disabled) {
    return createInitialized<Button>(normal, pressed, disabled);
}

bool Button::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

bool Button::init(const std::string& normal, const std::string& pressed,
                  const std::string& disabled) {
    if (!init()) {
        return false;
    }
    loadTextures(normal, pressed, disabled);
    return true;
}

// The normal picture alone sets the button's size; the other two are drawn into the same area.
void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadTextureNormal(normal);
    m_pressedPicture.setName(pressed);
    m_disabledPicture.setName(disabled);
}

void Button::loadTextureNormal(const std::string& picture) {
    m_normalPicture.setName(picture);
    // A picture that cannot be measured leaves the size as it was.
    if (auto size = measurePicture(picture)) {
        setContentSize(*size);
    }
}

// Follows the same order as draw(): disabled, then pressed, then normal, with an unset picture
// falling back to normal. A change to one has to be made in both.
const std::string& Button::getCurrentPicture() const {
    if (!isEnabled() && !m_disabledPicture.empty()) {
        return m_disabledPicture.getName();
    }
    if (isHighlighted() && !m_pressedPicture.empty()) {
        return m_pressedPicture.getName();
    }
    return m_normalPicture.getName();
}

void Button::draw(DrawContext& context, const AffineTransform& nodeToWorld) {
    Canvas* canvas = Canvas::from(context);
    if (canvas == nullptr) {
        return;
    }
    WidgetPicture* picture = &m_normalPicture;
    bool dimmed = !isBright();
    if (!isEnabled()) {
        // Without a disabled picture a disabled button is the normal one, dimmed.
        dimmed = dimmed || m_disabledPicture.empty();
        picture = m_disabledPicture.empty() ? &m_normalPicture : &m_disabledPicture;
    } else if (isHighlighted() && !m_pressedPicture.empty()) {
        picture = &m_pressedPicture;
    }
    const Rect area(Vec2(), getContentSize());
    const Color3B tint = widgetTint(getDisplayedColor(), dimmed);
    if (m_scale9) {
        picture->drawNineSlice(*canvas, area, m_capInsets, nodeToWorld, tint,
                               getDisplayedOpacity());
    } else {
        picture->draw(*canvas, area, nodeToWorld, tint, getDisplayedOpacity());
    }
}

Text* Button::getTitleRenderer() {
    // Any title setter can trigger this, even one that sets just the font or colour.
    if (!m_title) {
        m_title = Text::create();
        m_title->setName("title");
        m_title->setTextHorizontalAlignment(TextHAlignment::Center);
        m_title->setTextVerticalAlignment(TextVAlignment::Center);
        addChild(m_title, 1);
        centreTitle();
    }
    return m_title.get();
}

void Button::setTitleText(const std::string& text) {
    getTitleRenderer()->setString(text);
    centreTitle();
}

const std::string& Button::getTitleText() const {
    // The function returns a reference, so the empty text has to outlive the call. Reading the
    // title does not create the child.
    static const std::string none;
    return m_title ? m_title->getString() : none;
}

void Button::setTitleFontName(const std::string& fontName) {
    getTitleRenderer()->setFontName(fontName);
    centreTitle();
}

void Button::setTitleFontSize(float fontSize) {
    getTitleRenderer()->setFontSize(fontSize);
    centreTitle();
}

void Button::setTitleColor(const Color4B& color) {
    getTitleRenderer()->setTextColor(color);
}

// Resizing moves the middle, so the title is placed again: at 200x80 it sits at (100, 40).
void Button::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    centreTitle();
}

void Button::centreTitle() {
    if (m_title) {
        const Size& size = getContentSize();
        m_title->setPosition(size.width * 0.5f, size.height * 0.5f);
    }
}

// The scale before the press is saved and later restored exactly, so repeated presses do not
// drift. With a zoom of 0.1, a scale of 2 becomes 2.2 and returns to 2. m_zoomed stops a second
// notice from saving the enlarged scale. The release tests m_zoomed and not the setting, so
// switching the action off during a press still restores the size.
void Button::onPressStateChanged() {
    if (isHighlighted() && m_pressedActionEnabled && !m_zoomed) {
        m_scaleXBeforePress = getScaleX();
        m_scaleYBeforePress = getScaleY();
        setScale(m_scaleXBeforePress * (1.0f + m_zoomScale),
                 m_scaleYBeforePress * (1.0f + m_zoomScale));
        m_zoomed = true;
    } else if (!isHighlighted() && m_zoomed) {
        setScale(m_scaleXBeforePress, m_scaleYBeforePress);
        m_zoomed = false;
    }
}

void Button::onReleased() {
    // A button's own hook wins even when it is empty, so passing an empty hook to setClickSound()
    // mutes that button.
    const ClickSoundHook& hook = m_hasOwnClickSound ? m_clickSound : defaultClickSound();
    if (hook) {
        hook(*this);
    }
}

// Takes effect at once for existing buttons without a hook of their own, since the default is
// looked up at each release.
void Button::setDefaultClickSound(ClickSoundHook hook) {
    defaultClickSound() = std::move(hook);
}

void Button::setClickSound(ClickSoundHook hook) {
    m_clickSound = std::move(hook);
    m_hasOwnClickSound = true;
}

}  // namespace engine
