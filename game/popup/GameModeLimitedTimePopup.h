#pragma once

#include <functional>
#include <string>

#include "game/popup/TemplatePopup.h"

namespace engine {
class Button;
class Widget;
}  // namespace engine

// How the limited-time offer was left.
enum class LimitedTimePopupButtonType { Close = 1, Action = 2 };

// "GameModeLimitedTimePopup.csb": an offer with an action button and a close button. It stays
// until one of them (or the back key, as the close button) is pressed, tells the callback
// which, and removes itself.
class GameModeLimitedTimePopup : public TemplatePopup {
public:
    using ButtonCallback = std::function<void(LimitedTimePopupButtonType)>;
    static constexpr const char* LAYOUT_FILE = "GameModeLimitedTimePopup.csb";

    bool init(const std::string& title, const std::string& description, const std::string& coins,
              const std::string& buttonTitle);
    void setCallback(ButtonCallback callback) { m_callback = std::move(callback); }

    engine::Button* getActionButton() const { return m_actionButton; }
    engine::Button* getCloseButton() const { return m_closeButton; }

    GameModeLimitedTimePopup() = default;

protected:
    ~GameModeLimitedTimePopup() override = default;

private:
    void onButtonTouched(engine::Widget* button);

    std::string m_coins;
    std::string m_buttonTitle;
    ButtonCallback m_callback;
    engine::Button* m_actionButton = nullptr;
    engine::Button* m_closeButton = nullptr;
};
