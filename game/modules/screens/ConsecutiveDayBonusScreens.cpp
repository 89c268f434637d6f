/*
 * Supplies the glue between the daily bonus handler and its dialog: the registered presenter
 * builds the dialog for the given days, hands the completion callback on and attaches the dialog
 * to the parent. Its boolean result tells the handler whether a dialog went up.
 */
#include "game/modules/screens/ConsecutiveDayBonusScreens.h"

#include "game/modulecommon/InstallationDetectionHandler.h"

InstalledGamesQuery ConsecutiveDayBonusScreens::defaultInstalledGames() {
    InstalledGamesQuery query;
    query.countInstalled = [](std::function<void(int)> answer) {
        InstallationDetectionHandler::checkNumberOfGameInstalled(std::move(answer));
    };
    query.knownGames = [] {
        return InstallationDetectionHandler::getInstance()->getTotalNumberOfGame();
    };
    return query;
}

void ConsecutiveDayBonusScreens::installDialogPresenter(InstalledGamesQuery installed) {
    // The lambda keeps its own copy of the query, so one registration serves repeated openings.
    ConsecutiveXDayBonusHandler::setDialogPresenter(
        [installed](engine::Node* parent, const ConsecutiveDayMap& days, int dayIndex,
                    ConsecutiveXDayBonusHandler::CompletionCallback complete) {
            if (!parent) {
                return false;
            }
            auto dialog =
                ConsecutiveDayBonusDialog::create(days, dayIndex, std::move(complete), installed);
            if (!dialog) {
                return false;
            }
            parent->addChild(dialog, 0, ConsecutiveXDayBonusHandler::DIALOG_TAG);
            return true;
        });
}
