#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/value/Value.h"
#include "game/levels/LevelConfigHelper.h"
#include "game/levels/LevelConfigModel.h"
#include "game/levels/LevelDownloadContext.h"
#include "game/modulecommon/iParseHandler.h"

namespace engine {
class EventDispatcher;
class HttpClient;
class KeyValueStore;
}  // namespace engine

class LevelBundleDownloader;
class LevelButtonDownloader;

// The catalogue of levels from the backend class "Levels": which levels the menu shows in
// which order, their unlock prices, whether each is packaged, coming soon or to be
// downloaded, and the downloads of their button pictures and content. The backend answer is
// kept in the writable folder and takes effect at the next refresh or start.
class LevelConfigHandler : public iParseHandler {
public:
    static constexpr const char* CLASS_NAME = "Levels";
    static constexpr const char* MODULE_FOLDER = "ModuleLevelConfig/";
    static constexpr const char* CONFIG_FILE = "LevelsConfig.plist";
    static constexpr const char* POST_INSTALL_NOTIFICATION_KEY = "LEVEL_POST_INSTALL_USERDEFAULT";
    static constexpr const char* DEFAULT_POST_INSTALL_MESSAGE =
        "New Level Added. Come and play now!";

    using LockedCallback = std::function<void(int level, bool unlocked)>;
    using StartCallback = std::function<void(int level, bool downloadNeeded)>;
    using ReadyCallback = std::function<void(int level, bool success, bool downloaded)>;
    // The local notifications module: key, text, delay in seconds, repeating.
    using NotificationScheduler =
        std::function<void(const std::string&, const std::string&, std::int64_t, bool)>;

    static LevelConfigHandler* getInstance();
    static void destroyInstance();
    bool init() { return true; }
    virtual ~LevelConfigHandler();

    // Wiring (the composition root; tests): transport, store, event bus, notifications, clock.
    static void setHttpClient(engine::HttpClient* client);
    static void setKeyValueStore(engine::KeyValueStore* store);
    static void setEventDispatcher(engine::EventDispatcher* dispatcher);
    static void setNotificationScheduler(NotificationScheduler scheduler);
    static void setClock(std::function<std::int64_t()> secondsSinceEpoch);
    static void setDownloadTimeout(std::chrono::milliseconds timeout);

    // Start-up: keys for this device, search paths, backend request, stored catalogue, then
    // the background downloads.
    static void initializeLevelConfig(const std::string& deviceType);
    // Only the entry keys and folders for this device type (no request, no downloads).
    static void initializeLevelConfigKeys(const std::string& deviceType);
    static void getLevelConfigFromParse();
    static void downloadNewConfiguration();
    static void loadLevelConfig();
    static void refreshLevelConfig();
    static void parseLevelConfig(const engine::ValueMap& configuration);

    void parseDataRetrievedSuccess(const std::string& tag, const engine::Value& data) override;
    void parseDataRetrievedFailed(const std::string& error) override;

    static int getTotalLevelCount();
    static int getActiveLevelCount();
    // The d-th level of the menu; -1 when d is out of range.
    static int getLevelIdForIndex(int index);
    static const std::vector<int>& getActiveLevelIds();
    static std::shared_ptr<LevelConfigModel> getModel(int level);
    static int getUnlockStarsRequired(int level);
    static int getUnlockGemsRequired(int level);
    static bool isLevelUnlocked(int level, int stars);
    static bool isLevelLocal(int level);
    static bool isComingSoonEnabled(int level);
    static bool isLevelBundleDownloadNeeded(int level);
    static bool checkAndSchedulePostInstallNotification(int level, int days,
                                                        const std::string& message);

    static std::string getLocalLevelPathByIndex(int level);
    static std::string getLevelPathByIndex(int level);
    static std::string getLevelButtonGraphicsPath(int level);

    // Downloads.
    static void downloadLevelButtonImage(int level);
    // A stored button picture that cannot be shown is removed, so the next download round
    // fetches it again (its stamp alone would keep it); false, with why, when it could not be.
    static bool discardLevelButtonImage(int level, std::string* error = nullptr);
    static void downloadLevelBundle(int level);
    static void updateLevelBundleForLevel(int level);
    static void downloadLevelsGraphics();
    static void openAndStartLevel(int level, int stars, LockedCallback onLocked,
                                  StartCallback onStart, ReadyCallback onReady);
    void onLevelButtonDownload(int level, bool success);
    void onLevelBundleDownload(int level, bool success);
    static bool isBundleDownloadInProgress(int level);

private:
    LevelDownloadContext downloadContext() const;
    engine::KeyValueStore& store() const;
    std::int64_t now() const;
    void post(const std::string& eventName, int level, bool success);
    void parseEntry(const engine::ValueMap& entry);

    std::vector<int> m_activeLevelIds;
    std::map<int, std::shared_ptr<LevelConfigModel>> m_levelConfigModels;
    std::string m_levelButtonKey;
    std::string m_levelBundleKey;
    std::string m_levelSfxKey;
    std::string m_deviceType = "HD";

    std::map<int, std::unique_ptr<LevelButtonDownloader>> m_levelButtonDownloaders;
    std::map<int, std::unique_ptr<LevelBundleDownloader>> m_levelBundleDownloaders;
    std::map<int, ReadyCallback> m_pendingLevelStarts;

    engine::HttpClient* m_httpClient = nullptr;
    engine::KeyValueStore* m_store = nullptr;
    engine::EventDispatcher* m_dispatcher = nullptr;
    NotificationScheduler m_notificationScheduler;
    std::function<std::int64_t()> m_clock;
    std::chrono::milliseconds m_downloadTimeout{0};
};
