/*
 * Looks up a prompt's text and falls back to the caller's English, with a log line, when the
 * lookup gives nothing to show.
 */
#include "game/popup/PromptTexts.h"

#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ModuleLog.h"

std::string promptText(const std::string& key, const std::string& englishDefault) {
    if (LocalizationHandler::hasKey(key)) {
        const std::string text = LocalizationHandler::getLocalizedValue(key);
        // A key whose stored value is empty is treated like a missing key.
        if (!text.empty()) {
            return text;
        }
    }
    modulecommon::logModuleLine("texts: no text for the key \"" + key + "\"; \"" + englishDefault +
                                "\" shown");
    return englishDefault;
}
