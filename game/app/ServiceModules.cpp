#include "game/app/ServiceModules.h"

#include <cstdio>
#include <utility>

#include "engine/bridge/HostBridge.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/storage/KeyValueStore.h"
#include "game/bonus/MagiLairBonusGameSimulator.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/levels/LevelConfigHandler.h"
#include "game/modulecommon/AnalyticsHandler.h"
#include "game/modulecommon/CommonModule.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ConfigurationStorageHandler.h"
#include "game/modulecommon/InstallationDetectionHandler.h"
#include "game/modulecommon/LeaderboardHandler.h"
#include "game/modulecommon/LocalNotificationHandler.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/RateModule.h"
#include "game/modulecommon/VersionUpdateModule.h"
#include "game/modulecommon/XPlatformShareHandler.h"
#include "game/modules/BonusGameWheelSpinHandler.h"
#include "game/modules/ConsecutiveXDayBonusHandler.h"
#include "game/modules/PurchaseShopHandler.h"
#include "game/modules/ads/AdsHandler.h"
#include "game/modules/placement/PlacementHandler.h"
#include "game/modules/screens/ConsecutiveDayBonusScreens.h"
#include "game/modules/screens/PurchaseShopScreens.h"
#include "game/modules/screens/WheelSpinScreens.h"
#include "game/popup/PromptPopups.h"
#include "game/sound/SoundsHandler.h"
#include "host/DesktopHost.h"

namespace {

// A backend or collector that does not answer must not hold a request (and the module
// waiting for it) for the library's default minute.
engine::HttpClientSettings gameHttpSettings() {
    engine::HttpClientSettings settings;
    settings.connectTimeout = std::chrono::milliseconds(5000);
    settings.totalTimeout = std::chrono::milliseconds(30000);
    return settings;
}

}  // namespace

ServicePlatform::ServicePlatform(engine::Director& director,
                                 const std::filesystem::path& writableFolder,
                                 const std::filesystem::path& settingsFile,
                                 std::function<void(const std::string&)> log)
    : m_http(
          std::make_unique<engine::HttpClient>(director.getMainThreadQueue(), gameHttpSettings())),
      m_bridge(std::make_unique<engine::HostBridge>(director.getMainThreadQueue())) {
    host::DesktopHostOptions options;
    options.writableDirectory = writableFolder;
    options.settingsFile = settingsFile;
    options.log = std::move(log);
    m_host = host::createDesktopHost(std::move(options), m_bridge->getCallbackChannel());
    m_bridge->setHost(m_host);
    // Without a backend the client says so once at start; each module's own "no backend
    // client" answer after that says nothing new. A backend that cannot be reached (nothing
    // answers at its address) is said once too, not once per module.
    m_previousLog = modulecommon::setModuleLogSink([this](const std::string& line) {
        if (!m_backendConfigured) {
            if (line.find(ParseHandler::NOT_CONFIGURED_ERROR) != std::string::npos) {
                return;
            }
        } else if (!m_restRoot.empty() && line.find(m_restRoot) != std::string::npos &&
                   line.find(": HTTP ") == std::string::npos) {
            if (m_unreachableNoted) {
                return;
            }
            m_unreachableNoted = true;
            std::fprintf(stderr,
                         "backend %s cannot be reached; the game runs on its cached or packaged "
                         "configuration (%s)\n",
                         m_restRoot.c_str(), line.c_str());
            return;
        }
        std::fprintf(stderr, "%s\n", line.c_str());
    });
}

ServicePlatform::~ServicePlatform() {
    modulecommon::setModuleLogSink(std::move(m_previousLog));
    // Modules that keep the transport in a class-wide slot must not reach a client that is
    // gone (a new game in the same process sets them again).
    InstallationDetectionHandler::setHttpClient(nullptr);
    AnalyticsHandler::setServices({}, std::string());
    m_bridge->setHost(nullptr);
    m_host.reset();
    // The client cancels what is still in flight; its answers find no module any more.
    m_http.reset();
    m_bridge.reset();
}

void startServiceModules(engine::Director& director, ServicePlatform& platform,
                         const std::string& resolution, const PlayerProgressManager& progress) {
    engine::EventDispatcher& events = director.getEventDispatcher();
    engine::HttpClient& http = platform.getHttpClient();

    ConfigurationStorageHandler::getInstance()->initialize();
    LocalizationHandler::setDefaultLanguage("en");
    LocalizationHandler::loadCurrentLanguageFile("data/", "GameText");
    CommonModule::initialize();
    // The reminders go to the host when the game leaves the screen and are cancelled on return.
    LocalNotificationHandler::initialize(&events);
    // Without an address or keys in the build settings every request fails at once and the
    // modules keep their cached or packaged configuration.
    ParseHandler::setHttpClient(&http);
    const bool backend = ParseHandler::initializeFromConfiguration();
    platform.setBackend(backend, backend ? ParseHandler::getRestRoot() : std::string());
    LevelConfigHandler::setHttpClient(&http);
    LevelConfigHandler::setEventDispatcher(&events);
    // "New level" reminders of the catalogue.
    LevelConfigHandler::setNotificationScheduler([](const std::string& key, const std::string& text,
                                                    std::int64_t delaySeconds, bool repeating) {
        LocalNotificationHandler::registerLocalNotification(
            key, text, static_cast<double>(delaySeconds), repeating);
    });
    LevelConfigHandler::initializeLevelConfig(resolution);

    SoundsHandler::initialize();
    AdsHandler::initializeAds(&events);
    XPlatformShareHandler::initialize(&events);
    PurchaseShopHandler::initialize(&events);
    RateModule::initialize();
    PlacementHandler::initializePlacement(progress.hasPurchasedAnything());
    InstallationDetectionHandler::setHttpClient(&http);
    InstallationDetectionHandler::initialize();
    ConsecutiveXDayBonusHandler::initialize();
    MagiLairGameHandler::initialize();
    AnalyticsHandler::useGameServices(http, engine::KeyValueStore::getInstance());
    AnalyticsHandler::initialize();
    VersionUpdateModule::initialize(true);
    BonusGameWheelSpinHandler::initializeBonusGame();
    LeaderboardHandler::initialize(CommonModuleUtils::getDeviceUniqueIdentifier());
}

void installModuleScreens() {
    PurchaseShopScreens::installAlertPresenter();
    ConsecutiveDayBonusScreens::installDialogPresenter();
    WheelSpinScreens::installLayerPresenter();
    prompt_popups::install();

    PurchaseShopHandler::setBusinessEventSink(
        [](const engine::ValueMap& fields) { AnalyticsHandler::postBusinessEvent(fields); });
    LeaderboardHandler::NotificationSink reminders;
    reminders.cancel = [](const std::string& key) {
        LocalNotificationHandler::cancelNotification(key);
    };
    reminders.schedule = [](const std::string& key, const std::string& text, int delaySeconds,
                            bool repeating) {
        LocalNotificationHandler::registerLocalNotification(key, text, delaySeconds, repeating);
    };
    LeaderboardHandler::setNotificationSink(std::move(reminders));
}
