#pragma once

#include <functional>

#include "engine/events/EventDispatcher.h"

namespace engine {
class Node;
}

// Input plumbing the popups share: a swallowing touch listener bound to the popup (so nothing
// below it can be touched while it is on screen) and a back-key listener bound to it.
namespace popup_input {

// Takes every touch that reaches the node's place in the drawing order; the buttons of the
// popup, drawn above it, still hear theirs first. The caller removes it (onExit).
engine::ListenerId addTouchSwallower(engine::Node& popup);

// Calls `onBack` when the back key is released and stops the key there, so the screens below
// never see it; other keys pass by. Bound to the node: it goes with the node's cleanup.
engine::ListenerId addBackKeyListener(engine::Node& popup, std::function<void()> onBack);

void removeListener(engine::Node& popup, engine::ListenerId& id);

}  // namespace popup_input
