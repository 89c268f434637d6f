/*
 * Builds the announcement that fits the transition and lets the base class show it until the
 * closing callback moves the chain on. The free-spin count is taken from the mode manager in
 * process(), whereas the transition is fixed at construction, so a later mode change does not
 * alter which popup appears.
 */
#include "game/flow/GameModeStartingPopupLink.h"

#include <string>

#include "game/modulecommon/LocalizationHandler.h"
#include "game/popup/TemplatePopup.h"
#include "game/slot/GameModeManager.h"
#include "game/sound/SoundEngine.h"

GameModeStartingPopupLink::GameModeStartingPopupLink(const GameModeManager& gameModes,
                                                     SoundEngine& soundEngine, int triggerId)
    : m_gameModes(gameModes),
      m_soundEngine(soundEngine),
      m_triggerId(triggerId),
      m_transitionType(gameModes.getCurrentTriggerTransition().transitionType) {}

void GameModeStartingPopupLink::process() {
    if (m_transitionType == TransitionType::Direct) {
        processSuccessor();
        return;
    }
    const std::string title = LocalizationHandler::getLocalizedValue("TEXT_CONGRATS");
    engine::RefPtr<engine::Node> popup;
    if (m_transitionType == TransitionType::DirectBonusPopup) {
        popup = TemplatePopup::createGameModeBonusStartPopup(
            title, LocalizationHandler::getLocalizedValue("TEXT_WON_BONUS_GAME"), closeCallback());
    } else {
        // The hidden selection that follows picks the number, so none is shown yet.
        const std::string amount = m_transitionType == TransitionType::HiddenSelectionPopup
                                       ? std::string(" ")
                                       : std::to_string(m_gameModes.getFreeSpinsLeft());
        popup = TemplatePopup::createGameModeFreeSpinStartPopup(
            title, LocalizationHandler::getLocalizedValue("TEXT_FREE_SPIN_AMOUNT/TEXT2", {amount}),
            closeCallback());
    }
    setPopup(popup);
    // Notes whether a popup was built; without one there is no announcement, so the trigger's
    // sound is left out too.
    const bool shown = popup != nullptr;
    showPopup();
    if (shown) {
        m_soundEngine.playTriggerSfx(m_triggerId);
    }
}
