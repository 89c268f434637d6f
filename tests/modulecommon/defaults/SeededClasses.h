#pragma once

#include <string>
#include <vector>

#include "game/modulecommon/RateModule.h"
#include "game/modulecommon/VersionUpdateModule.h"
#include "game/modulecommon/XPlatformShareHandler.h"
#include "game/modules/BonusGameWheelSpinHandler.h"
#include "game/modules/ConsecutiveXDayBonusHandler.h"
#include "game/modules/PurchaseShopHandler.h"

namespace defaults_test {

// A configuration class the local backend is seeded with, and the packaged default the game
// falls back to: the two must hold the same rows.
struct SeededClass {
    std::string className;  // the module's own constant
    std::string packaged;   // its default, relative to the source folder
};

inline std::vector<SeededClass> seededClasses() {
    const std::string common = "game/modulecommon/resources/";
    const std::string modules = "game/modules/resources/";
    return {
        {RateModule::CONFIGURATION_CLASS,
         common + "ModuleRateResources/ModuleRateFiles/M_Rate.plist"},
        {XPlatformShareHandler::CONFIGURATION_CLASS,
         common + "ModuleXPlatformShareResources/Configs/M_XPlatformShare.plist"},
        {VersionUpdateModule::CONFIGURATION_CLASS,
         common + "ModuleVersionUpdateResources/Configs/UpdateVersion.plist"},
        {ConsecutiveXDayBonusHandler::CONFIGURATION_CLASS,
         modules + "ModuleConsecutiveDayResources/Configs/ConsecutiveDayConfig.plist"},
        {BonusGameWheelSpinHandler::CONFIGURATION_CLASS,
         modules + "BonusGameWheelSpinResources/ModuleWheelSpinFiles/M_WheelSpin.plist"},
        {PurchaseShopHandler::CONFIGURATION_CLASS,
         modules + "ModuleInappPurchaseResources/Configs/InAppPurchase.plist"},
    };
}

}  // namespace defaults_test
