#pragma once

#include <string>

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"

namespace engine {
class Button;
class Sprite;
class Text;
class TextBMFont;
class Widget;
}  // namespace engine
class IPopupCallback;

// The showier message box of "ExitingPopup.csb" (the file is spelled so): a picture title over
// a turning shine, a text and one or two buttons, with an optional close cross. Same contract
// as NormalPopup: the caller adds it, it removes itself after any button or the back key, the
// receiver is not owned, and it takes every touch that misses its buttons while on screen.
class ExcitingPopup : public engine::Layer {
public:
    static constexpr const char* LAYOUT_FILE = "ExitingPopup.csb";

    // `picture` lends its texture and scale to the "title" picture; null keeps the layout's.
    static engine::RefPtr<ExcitingPopup> createSingleButtonPopup(engine::Sprite* picture,
                                                                 const std::string& title,
                                                                 const std::string& text,
                                                                 const std::string& buttonText,
                                                                 bool cancelable);
    static engine::RefPtr<ExcitingPopup> createDoubleButtonPopup(
        engine::Sprite* picture, const std::string& title, const std::string& text,
        const std::string& positiveText, const std::string& negativeText, bool cancelable);

    const std::string& getTitle() const { return m_title; }
    void setTitle(const std::string& title) { m_title = title; }
    const std::string& getDescriptionString() const { return m_description; }
    void setDescriptionString(const std::string& text) { m_description = text; }
    const std::string& getPositiveButtonText() const { return m_positiveText; }
    void setPositiveButtonText(const std::string& text) { m_positiveText = text; }
    const std::string& getNegativeButtonText() const { return m_negativeText; }
    void setNegativeButtonText(const std::string& text) { m_negativeText = text; }
    const std::string& getNeutralButtonText() const { return m_neutralText; }
    void setNeutralButtonText(const std::string& text) { m_neutralText = text; }
    bool getIsCancelable() const { return m_cancelable; }
    void setIsCancelable(bool cancelable) { m_cancelable = cancelable; }
    IPopupCallback* getDelegate() const { return m_delegate; }
    void setDelegate(IPopupCallback* delegate) { m_delegate = delegate; }

    void setLocalizedStrings();

    engine::Button* getOkButton() const { return m_okButton; }
    engine::Button* getYesButton() const { return m_yesButton; }
    engine::Button* getNoButton() const { return m_noButton; }
    engine::Button* getCrossButton() const { return m_crossButton; }
    engine::Sprite* getTitlePicture() const { return m_titlePicture; }
    engine::Node* getShine() const { return m_shine; }

    bool init() override;
    void onEnter() override;
    void onExit() override;

    ExcitingPopup() = default;

protected:
    ~ExcitingPopup() override = default;

private:
    void takePicture(engine::Sprite* picture);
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
    engine::Node* m_shine = nullptr;
    engine::Sprite* m_titlePicture = nullptr;
    engine::TextBMFont* m_titleLabel = nullptr;
    engine::Text* m_descriptionLabel = nullptr;
    engine::Button* m_okButton = nullptr;
    engine::Button* m_yesButton = nullptr;
    engine::Button* m_noButton = nullptr;
    engine::Button* m_crossButton = nullptr;
    engine::ListenerId m_touchSwallower = 0;
};
