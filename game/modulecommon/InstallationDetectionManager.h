#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/value/Value.h"

namespace engine {
class HttpClient;
struct HttpResponse;
}  // namespace engine

// The maker's other games: the list (packaged, then downloaded from the maker's site) and
// their icons. The icon archive is unpacked with the engine's safe extraction, so no entry can
// write outside the writable folder. Both downloads share one budget of retries.
class InstallationDetectionManager : public engine::Ref {
public:
    static constexpr const char* LIST_NAME = "AllAppsAndroid";
    static constexpr const char* LIST_FILE = "AllAppsAndroid.plist";
    static constexpr int MAX_RETRIES = 3;
    static constexpr float ICON_RETRY_DELAY_SECONDS = 5.0f;

    struct Services {
        engine::HttpClient* http = nullptr;
        // The maker's games address, ending in "allapps/"; nothing is downloaded when empty.
        std::string gamesAddress;
        std::string writableFolder;  // ends in "/"
        std::string deviceType;      // "HDR", "HD" or "SD"
        // Runs work later on the main thread (the director's scheduler when not set).
        std::function<void(float seconds, std::function<void()>)> runAfter;
    };

    static InstallationDetectionManager* create(Services services);

    // Loads the list file (the writable one, else "config/AllAppsAndroid.plist" through the
    // search paths) and starts both downloads.
    void init();

    const engine::ValueVector& getGamesData() const { return m_games; }
    bool shouldShowMoreGames() const { return m_showMoreGames; }
    int getRetryCount() const { return m_retries; }
    std::size_t getDownloadsInFlight() const { return m_inFlight; }

    // A games list map is used only when it has both "list" (a list) and "showMoreGames".
    static bool isUsableList(const engine::Value& list);

private:
    explicit InstallationDetectionManager(Services services);
    ~InstallationDetectionManager() override;
    void downloadIcons();
    void downloadList();
    void onIcons(const engine::HttpResponse& response);
    void onList(const engine::HttpResponse& response);
    bool takeRetry();
    void get(const std::string& url, const std::string& tag,
             std::function<void(const engine::HttpResponse&)> completion);

    Services m_services;
    engine::ValueVector m_games;
    bool m_showMoreGames = false;
    int m_retries = 0;
    std::size_t m_inFlight = 0;
};
