/*
 * Shows the ended mode's credits in a popup, or passes straight on for a direct transition; the
 * amount is read in process(), so credits booked by earlier links count.
 */
#include "game/flow/GameModeEndedPopupLink.h"

#include "game/app/TextUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/outcome/GameOutcomeStorage.h"
#include "game/popup/TemplatePopup.h"

void GameModeEndedPopupLink::process() {
    if (m_transitionType == TransitionType::Direct) {
        processSuccessor();
        return;
    }
    const long long amount = m_outcomeStorage.getGameModeCredits(m_mode);
    setPopup(TemplatePopup::createGameModeEndPopup(
        LocalizationHandler::getLocalizedValue("TEXT_CONGRATS"),
        TextUtils::formatWithCommas(amount, -1), "", closeCallback()));
    showPopup();
}
