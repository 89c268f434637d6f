#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/value/Value.h"
#include "game/modulecommon/InstallationDetectionManager.h"

// Asks the host which of the maker's other games are installed; the consecutive-day bonus
// multiplies by the count. Each kind of query keeps one pending callback: a new query replaces
// it. A host answer that lacks its parameters still reaches the waiting callback, as "none".
class InstallationDetectionHandler {
public:
    static constexpr const char* RECEIVER_NAME = "ndk-receiver-installationdetection-module";
    static constexpr const char* MODULE_CLASS_PATH =
        "com/tovalune/installationdetection/ModuleInstallationDetection";
    static constexpr const char* CALLBACK_GROUP = "InstallationDetectionSelector";
    // Build setting holding the maker's games address (ending in "allapps/").
    static constexpr const char* GAMES_ADDRESS_KEY = "ALL_APPS_URL";

    using InstalledCallback = std::function<void(bool isInstalled, const std::string& package)>;
    using CountCallback = std::function<void(int count)>;
    using ListCallback = std::function<void(const std::map<std::string, bool>& installed)>;

    static InstallationDetectionHandler* getInstance();
    static void destroyInstance();
    // The HTTP client the downloads use (not owned); set before initialize().
    static void setHttpClient(engine::HttpClient* http);
    // Search paths, the host module, the manager and its downloads. `services` fills in what
    // is not given from the game (address setting, writable folder, device type).
    static void initialize(InstallationDetectionManager::Services services = {});

    void checkIsGameInstalled(const std::string& package, InstalledCallback callback);
    void checkNumerOfGameInstalled(const std::vector<std::string>& packages,
                                   CountCallback callback);
    void checkListOfGameInstalled(const std::vector<std::string>& packages, ListCallback callback);
    // Every listed game's "kGameUrlScheme", in list order.
    static void checkNumberOfGameInstalled(CountCallback callback);

    int getTotalNumberOfGame() const;
    engine::ValueVector getGamesData() const;
    bool shouldShowMoreGames() const;
    InstallationDetectionManager* getManager() const { return m_manager.get(); }

private:
    InstallationDetectionHandler();
    ~InstallationDetectionHandler();
    void onInstalled(const engine::Value& parameters);
    void onCount(const engine::Value& parameters);
    void onList(const engine::Value& parameters);

    static InstallationDetectionHandler* s_instance;
    static engine::HttpClient* s_http;

    engine::RefPtr<InstallationDetectionManager> m_manager;
    InstalledCallback m_installedCallback;
    CountCallback m_countCallback;
    ListCallback m_listCallback;
    bool m_callbacksRegistered = false;
};
