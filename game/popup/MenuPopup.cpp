/*
 * Gives the menu popups their shared start-up and input handling. A derived init() calls
 * initWithCentredBox(), which loads the layout, registers the back key and centres the box. The
 * touch blocker follows the scene instead, added in onEnter() and removed in onExit().
 */
#include "game/popup/MenuPopup.h"

#include "game/modulecommon/ScreenLayout.h"
#include "game/popup/PopupInput.h"

engine::Node* MenuPopup::loadLayout(const char* file) {
    const engine::RefPtr<engine::Node> root =
        screen_layout::addLayout(*this, file, screen_layout::RootSize::VisibleScreenLaidOut);
    if (!root) {
        return nullptr;
    }
    m_root = root.get();
    popup_input::addBackKeyListener(*this, [this] { onBackKey(); });
    return m_root;
}

engine::Node* MenuPopup::initWithCentredBox(const char* file, const char* box) {
    if (!engine::Layer::init() || !loadLayout(file)) {
        return nullptr;
    }
    engine::Node* found = screen_layout::WidgetFinder{file}.find<engine::Node>(m_root, box);
    screen_layout::centreOnScreen(found);
    return found;
}

void MenuPopup::callClose() {
    // The member is emptied before the call, so a callback that leads back here finds nothing to
    // call twice.
    if (CloseCallback close = std::move(m_onClose)) {
        m_onClose = nullptr;
        close();
    }
}

bool MenuPopup::initOrDrop(MenuPopup& popup) {
    if (popup.init()) {
        return true;
    }
    popup.m_onClose = nullptr;
    return false;
}

void MenuPopup::onEnter() {
    engine::Layer::onEnter();
    m_touchBlocker = popup_input::addTouchSwallower(*this);
}

void MenuPopup::onExit() {
    popup_input::removeListener(*this, m_touchBlocker);
    engine::Layer::onExit();
}
