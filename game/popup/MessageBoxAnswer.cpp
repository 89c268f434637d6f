/*
 * Turns a pressed message box button into one receiver call, then removes the box. The click sound
 * and the removal happen even without a receiver.
 */
#include "game/popup/MessageBoxAnswer.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "game/popup/IPopupCallback.h"
#include "game/sound/SoundsHandler.h"

namespace message_box {

void answerAndClose(engine::Node& popup, IPopupCallback* receiver, const AnswerButtons& buttons,
                    const engine::Widget* pressed) {
    engine::RefPtr<engine::Node> self(&popup);
    SoundsHandler::getInstance().playSfx(SoundsHandler::BUTTON_CLICK_SFX, false);
    if (receiver) {
        // Buttons are compared by pointer, so an absent one never matches a real press. A widget
        // not listed calls no receiver method.
        if (pressed == buttons.ok || pressed == buttons.yes) {
            receiver->onOkButtonPressed(&popup);
        } else if (pressed == buttons.no) {
            receiver->onCancelButtonPressed(&popup);
        } else if (pressed == buttons.close) {
            receiver->onCloseButtonPressed(&popup);
        }
    }
    popup.removeFromParent();
}

}  // namespace message_box
