/*
 * Writes a label's caption by localisation key; the lookup by name hands over to the direct form,
 * where a null label or an unknown key changes nothing.
 */
#include "game/hud/HudTexts.h"

#include "engine/ui/Text.h"
#include "game/modulecommon/LocalizationHandler.h"

namespace hud_texts {

void setCaption(engine::Text* label, const char* key) {
    if (label && LocalizationHandler::hasKey(key)) {
        label->setString(LocalizationHandler::getLocalizedValue(key));
    }
}

void setCaption(engine::Node* root, const char* labelName, const char* key) {
    setCaption(root ? root->getDescendantByName<engine::Text>(labelName) : nullptr, key);
}

}  // namespace hud_texts
