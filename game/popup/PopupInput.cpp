/*
 * Builds touch and keyboard listeners and registers them with a popup's event dispatcher, handing
 * each id back to the caller. A touch listener's id is meant to come back through removeListener,
 * which also clears it.
 */
#include "game/popup/PopupInput.h"

#include <utility>

#include "engine/scene/Node.h"

namespace popup_input {

engine::ListenerId addTouchSwallower(engine::Node& popup) {
    engine::TouchListener listener;
    // Returning true claims the touch; together with swallowTouches it ends there and goes no
    // further down.
    listener.onTouchBegan = [](engine::Touch&, engine::EventTouch&) { return true; };
    listener.swallowTouches = true;
    return popup.getEventDispatcher().addTouchListener(std::move(listener), popup);
}

engine::ListenerId addBackKeyListener(engine::Node& popup, std::function<void()> onBack) {
    engine::KeyboardListener listener;
    listener.onKeyReleased = [onBack = std::move(onBack)](engine::KeyCode key,
                                                          engine::EventKeyboard& event) {
        if (key != engine::KeyCode::Back) {
            return;
        }
        event.stopPropagation();
        onBack();
    };
    return popup.getEventDispatcher().addKeyboardListener(std::move(listener), popup);
}

void removeListener(engine::Node& popup, engine::ListenerId& id) {
    // An id of 0 means no listener, so resetting it makes a second call do nothing.
    if (id != 0) {
        popup.getEventDispatcher().removeEventListener(id);
        id = 0;
    }
}

}  // namespace popup_input
