#pragma once

#include <functional>
#include <string>

#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetPicture.h"

namespace engine {

// A pressable picture with an optional title. It shows the pressed picture while held (zooming
// when that is on), the disabled picture when disabled, and calls the click sound hook on every
// click before the callbacks.
class Button : public Widget {
public:
    static RefPtr<Button> create();
    static RefPtr<Button> create(const std::string& normal, const std::string& pressed = "",
                                 const std::string& disabled = "");

    void loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled);
    void loadTextureNormal(const std::string& picture);
    void loadTexturePressed(const std::string& picture) { m_pressedPicture.setName(picture); }
    void loadTextureDisabled(const std::string& picture) { m_disabledPicture.setName(picture); }
    const std::string& getNormalPicture() const { return m_normalPicture.getName(); }
    const std::string& getPressedPicture() const { return m_pressedPicture.getName(); }
    const std::string& getDisabledPicture() const { return m_disabledPicture.getName(); }
    // The picture to draw now: disabled, pressed (falling back to normal) or normal.
    const std::string& getCurrentPicture() const;

    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleFontName(const std::string& fontName);
    void setTitleFontSize(float fontSize);
    void setTitleColor(const Color4B& color);
    // The title label, centred on the button; made on first use.
    Text* getTitleRenderer();

    // Pictures nine-sliced over the button's size (see WidgetPicture::drawNineSlice).
    void setScale9Enabled(bool enabled) { m_scale9 = enabled; }
    bool isScale9Enabled() const { return m_scale9; }
    void setCapInsets(const Rect& insets) { m_capInsets = insets; }

    // Press zoom: the button grows by this share of its scale while held.
    void setPressedActionEnabled(bool enabled) { m_pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return m_pressedActionEnabled; }
    void setZoomScale(float zoom) { m_zoomScale = zoom; }
    float getZoomScale() const { return m_zoomScale; }

    // Called on every click; the game installs "btn-click" once for all buttons, and a button
    // can have its own (or none, with an empty function).
    using ClickSoundHook = std::function<void(Button&)>;
    static void setDefaultClickSound(ClickSoundHook hook);
    void setClickSound(ClickSoundHook hook);

    void setContentSize(const Size& size) override;
    void draw(DrawContext& context, const AffineTransform& nodeToWorld) override;

    Button() = default;
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled);

protected:
    ~Button() override = default;

    void onPressStateChanged() override;
    void onReleased() override;

private:
    void centreTitle();

    WidgetPicture m_normalPicture;
    WidgetPicture m_pressedPicture;
    WidgetPicture m_disabledPicture;
    RefPtr<Text> m_title;
    bool m_scale9 = false;
    Rect m_capInsets;
    bool m_pressedActionEnabled = false;
    float m_zoomScale = 0.1f;
    float m_scaleXBeforePress = 1.0f;
    float m_scaleYBeforePress = 1.0f;
    bool m_zoomed = false;
    bool m_hasOwnClickSound = false;
    ClickSoundHook m_clickSound;
};

}  // namespace engine
