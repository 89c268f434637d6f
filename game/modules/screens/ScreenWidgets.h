#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ScreenLayout.h"

// Small helpers the module screens share for reading their layout files; missing nodes go to
// the module log.
namespace module_screens {

// The named descendant of the expected kind; a log line naming the layout file and the node
// when it is missing, so a broken layout is found by its name.
template <class T>
T* findWidget(engine::Node* parent, const char* name, const char* file) {
    return screen_layout::WidgetFinder{file}.find<T>(parent, name);
}

using screen_layout::onTap;
using screen_layout::setText;
using screen_layout::setVisible;

// The text, scaled down to fit `box`'s width less `padding` on each side.
inline void setTextFittedInto(engine::Text* label, const std::string& text, const engine::Node* box,
                              float padding) {
    if (!label) {
        return;
    }
    label->setString(text);
    if (box) {
        CommonModuleUtils::autofitString(label, box->getContentSize(), padding);
    }
}

}  // namespace module_screens

namespace module_screens {

// The key's text from the game's tables; when no table has the key the label keeps the text
// of its layout file (logged with the key), so a missing text never blanks a screen.
inline void setLocalizedText(engine::Text* label, const char* key, const char* file) {
    if (!label) {
        return;
    }
    if (!LocalizationHandler::hasKey(key)) {
        modulecommon::logModuleLine(std::string(file) + ": no text for key \"" + key +
                                    "\"; the layout's \"" + label->getString() + "\" stays");
        return;
    }
    label->setString(LocalizationHandler::getLocalizedValue(key));
}

}  // namespace module_screens
