#include "game/flow/TemplatePopupLink.h"

#include <cstdio>

#include "game/app/ViewManager.h"

void TemplatePopupLink::process() {
    showPopup();
}

void TemplatePopupLink::showPopup() {
    if (!m_popup) {
        std::fprintf(stderr, "[chain] link \"%s\" has no popup; handing over at once\n",
                     getName().c_str());
        onPopupClosed();
        return;
    }
    if (!ViewManager::showPopup(m_popup)) {
        std::fprintf(stderr, "[chain] link \"%s\" could not show its popup; handing over\n",
                     getName().c_str());
        onPopupClosed();
        return;
    }
    // The popup layer owns the popup from here on. Its close callback holds this link, so a
    // popup destroyed without closing (the scene goes away) frees the chain with it.
    m_popup.reset();
}

void TemplatePopupLink::onPopupClosed() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    auto keepAlive = self();
    processSuccessor();
    m_popup.reset();
}

std::function<void()> TemplatePopupLink::closeCallback() {
    auto link = std::static_pointer_cast<TemplatePopupLink>(self());
    return [link] { link->onPopupClosed(); };
}
