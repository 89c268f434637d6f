#pragma once

#include "game/modules/screens/ConsecutiveDayBonusDialog.h"

// Puts the daily bonus's seven-day dialog in front of the player for
// ConsecutiveXDayBonusHandler::showConsecutiveDayBonus.
class ConsecutiveDayBonusScreens {
public:
    // `installed` answers the multiplier's count; by default the installation detection
    // module's check of the maker's games.
    static void installDialogPresenter(InstalledGamesQuery installed = defaultInstalledGames());
    static InstalledGamesQuery defaultInstalledGames();
};
