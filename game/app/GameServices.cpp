/*
 * Tears down the game's process-wide modules in a fixed sequence and drops the shared audio player
 * at the end. A module can still reach the services further down the list while it is being
 * destroyed, so it has to stand above whatever it uses on its way out. A new module goes at the
 * place that mirrors its start.
 */
#include "game/app/GameServices.h"

#include "engine/audio/AudioEngine.h"
#include "game/levels/LevelConfigHandler.h"
#include "game/modulecommon/AnalyticsHandler.h"
#include "game/modulecommon/CommonModule.h"
#include "game/modulecommon/ConfigurationStorageHandler.h"
#include "game/modulecommon/InstallationDetectionHandler.h"
#include "game/modulecommon/LeaderboardHandler.h"
#include "game/modulecommon/LocalNotificationHandler.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/RateModule.h"
#include "game/modulecommon/VersionUpdateModule.h"
#include "game/modulecommon/XPlatformShareHandler.h"
#include "game/modules/BonusGameWheelSpinHandler.h"
#include "game/modules/ConsecutiveXDayBonusHandler.h"
#include "game/modules/PurchaseShopHandler.h"
#include "game/modules/ads/AdsHandler.h"
#include "game/modules/placement/PlacementHandler.h"
#include "game/sound/SoundsHandler.h"

void stopGameServices() {
    // The modules in the reverse of their start order.
    LeaderboardHandler::destroyInstance();
    BonusGameWheelSpinHandler::destroyInstance();
    VersionUpdateModule::destroyInstance();
    AnalyticsHandler::destroyInstance();
    ConsecutiveXDayBonusHandler::destroyInstance();
    InstallationDetectionHandler::destroyInstance();
    PlacementHandler::destroyInstance();
    RateModule::destroyInstance();
    PurchaseShopHandler::destroyInstance();
    XPlatformShareHandler::destroyInstance();
    AdsHandler::destroyInstance();
    // The sound service must go while the audio player is still set, since it stops its sounds on
    // that player.
    SoundsHandler::destroyInstance();
    LevelConfigHandler::destroyInstance();
    ParseHandler::destroyInstance();
    LocalNotificationHandler::destroyInstance();
    CommonModule::destroyInstance();
    // Cleared through a static call instead of having an instance destroyed, but its place in the
    // sequence counts all the same.
    LocalizationHandler::clear();
    ConfigurationStorageHandler::destroyInstance();
    // The player last: the sound service stopped its sounds on it, and a mixer holds the
    // director's queue.
    engine::AudioEngine::setInstance(nullptr);
}
