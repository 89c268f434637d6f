#pragma once

#include "engine/scene/Node.h"
#include "game/modulecommon/ScreenLayout.h"

namespace hud_texts {

template <class T>
T* find(engine::Node* root, const char* file, const char* name) {
    return screen_layout::WidgetFinder{file, screen_layout::logToHud}.find<T>(root, name);
}

}  // namespace hud_texts
