#pragma once

#include <string>

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"

namespace engine {
class Button;
class Text;
class TextBMFont;
class Widget;
}  // namespace engine
class IPopupCallback;

// The standard message box of "NormalPopup.csb": a title, a description and up to three
// buttons (ok, or yes and no) with an optional close cross. Made by one of the factories, added
// to a parent by the caller (usually the popup layer) and removed from it by itself after any
// button or the back key. The receiver is not owned and must outlive the popup (or be cleared
// with setDelegate(nullptr)); without one, the buttons still close the popup. While on screen
// it takes every touch that is not on its own buttons.
class NormalPopup : public engine::Layer {
public:
    static constexpr const char* LAYOUT_FILE = "NormalPopup.csb";

    // A title, a text and the close cross; cancelable.
    static engine::RefPtr<NormalPopup> createInfoPopup(const std::string& title,
                                                       const std::string& text);
    // "Btn_Ok" with `buttonText`; the cross too when cancelable.
    static engine::RefPtr<NormalPopup> createSingleButtonPopup(const std::string& title,
                                                               const std::string& text,
                                                               const std::string& buttonText,
                                                               bool cancelable);
    // "Btn_Yes" and "Btn_No"; the cross too when cancelable.
    static engine::RefPtr<NormalPopup> createDoubleButtonPopup(const std::string& title,
                                                               const std::string& text,
                                                               const std::string& positiveText,
                                                               const std::string& negativeText,
                                                               bool cancelable);

    virtual const std::string& getTitle() const { return m_title; }
    virtual void setTitle(const std::string& title) { m_title = title; }
    virtual const std::string& getMessageDescription() const { return m_description; }
    virtual void setMessageDescription(const std::string& text) { m_description = text; }
    virtual bool getIsCancelable() const { return m_cancelable; }
    virtual void setIsCancelable(bool cancelable) { m_cancelable = cancelable; }
    virtual const std::string& getPositiveButtonText() const { return m_positiveText; }
    virtual void setPositiveButtonText(const std::string& text) { m_positiveText = text; }
    virtual const std::string& getNegativeButtonText() const { return m_negativeText; }
    virtual void setNegativeButtonText(const std::string& text) { m_negativeText = text; }
    virtual const std::string& getNeutralButtonText() const { return m_neutralText; }
    virtual void setNeutralButtonText(const std::string& text) { m_neutralText = text; }

    void setDelegate(IPopupCallback* delegate) { m_delegate = delegate; }
    IPopupCallback* getDelegate() const { return m_delegate; }

    // Writes the texts into the widgets and fits them; the factories call it.
    void setLocalizedStrings();

    engine::Button* getOkButton() const { return m_okButton; }
    engine::Button* getYesButton() const { return m_yesButton; }
    engine::Button* getNoButton() const { return m_noButton; }
    engine::Button* getCloseButton() const { return m_closeButton; }

    bool init() override;
    void onEnter() override;
    void onExit() override;

    NormalPopup() = default;

protected:
    ~NormalPopup() override = default;

private:
    void onButtonTouched(engine::Widget* button);
    void onBackKey();

    std::string m_title;
    std::string m_description;
    std::string m_positiveText;
    std::string m_negativeText;
    std::string m_neutralText;
    bool m_cancelable = false;
    IPopupCallback* m_delegate = nullptr;

    engine::RefPtr<engine::Node> m_root;
    engine::TextBMFont* m_titleLabel = nullptr;
    engine::Text* m_descriptionLabel = nullptr;
    engine::Button* m_okButton = nullptr;
    engine::Text* m_okText = nullptr;
    engine::Button* m_yesButton = nullptr;
    engine::Text* m_yesText = nullptr;
    engine::Button* m_noButton = nullptr;
    engine::Text* m_noText = nullptr;
    engine::Button* m_closeButton = nullptr;
    engine::ListenerId m_touchSwallower = 0;
};
