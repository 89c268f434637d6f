#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"

// What the small menu popups share: their layout file at the visible size, a touch blocker so
// nothing below them reacts, and the back key pressing their close button. Owned by the node
// they are added to; each removes itself.
class MenuPopup : public engine::Layer {
public:
    using CloseCallback = std::function<void()>;

    void onEnter() override;
    void onExit() override;

protected:
    // Loads `file`, sizes it to the visible area and adds it; null when it cannot be read.
    engine::Node* loadLayout(const char* file);
    // The layer's init and loadLayout, then the root's node `box` (a missing one is logged with
    // the file) centred on the visible screen: the box, or null when any step fails.
    engine::Node* initWithCentredBox(const char* file, const char* box);
    // The back key (and nothing else) calls this.
    virtual void onBackKey() = 0;
    // Calls the close callback once (and drops it).
    void callClose();
    // Runs the popup's init; when it fails the close callback is dropped first, since a popup
    // that was never shown has nobody to tell. True when the popup can be shown.
    static bool initOrDrop(MenuPopup& popup);

    CloseCallback m_onClose;
    engine::Node* m_root = nullptr;

private:
    engine::ListenerId m_touchBlocker = 0;
};
