#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "game/flow/ILink.h"

// A step that shows a popup on the running scene's popup layer and ends when the popup calls
// onPopupClosed() (the template popups close themselves when their animation ends). The popup
// is built by the caller or, in the game-mode links, by process(); either way it must be given
// closeCallback() as its close callback.
class TemplatePopupLink : public ILink {
public:
    explicit TemplatePopupLink(engine::RefPtr<engine::Node> popup = nullptr)
        : m_popup(std::move(popup)) {}
    void process() override;
    // Hands over first, then releases the popup if still held. Only the first call counts.
    virtual void onPopupClosed();

    // Calls onPopupClosed() on this link and keeps it alive until dropped.
    std::function<void()> closeCallback();
    void setPopup(engine::RefPtr<engine::Node> popup) { m_popup = std::move(popup); }
    // The popup until it is shown; null after.
    engine::Node* getPopup() const { return m_popup.get(); }

protected:
    // Shows m_popup. A missing popup or popup layer is logged and the step ends at once, so a
    // presentation fault never stalls the spin button.
    void showPopup();

private:
    engine::RefPtr<engine::Node> m_popup;
    bool m_closed = false;
};
