#pragma once

namespace engine {
class Node;
class Widget;
}  // namespace engine
class IPopupCallback;

// What the standard message boxes do when one of their buttons is pressed.
namespace message_box {

// A message box's buttons by what they answer; any may be null.
struct AnswerButtons {
    const engine::Widget* ok = nullptr;
    const engine::Widget* yes = nullptr;
    const engine::Widget* no = nullptr;
    const engine::Widget* close = nullptr;
};

// Plays the click, tells `receiver` (when there is one) what `pressed` answers (ok and yes
// are its ok, no its cancel, close its close) and removes `popup` from its parent. The
// receiver may drop its last hold on the popup; the popup lives until it has been removed.
void answerAndClose(engine::Node& popup, IPopupCallback* receiver, const AnswerButtons& buttons,
                    const engine::Widget* pressed);

}  // namespace message_box
