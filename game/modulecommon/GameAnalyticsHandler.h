#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "engine/value/Value.h"
#include "game/modulecommon/AnalyticsDatabase.h"
#include "game/modulecommon/GameAnalyticsTypes.h"

namespace engine {
class HttpClient;
class KeyValueStore;
struct HttpResponse;
}  // namespace engine

// Bounds of what waits to be sent (the defaults are the game's; tests use small ones). The
// stored queue stays bounded while the device is offline or the service does not answer: at
// most `maxStoredSessions` sessions, none older than `maxSessionAgeSeconds`, at most
// `maxEventsPerSession` events a session; what is over is dropped oldest first, with a log
// line. A request body stays below `maxRequestBytes` (the service takes at most 1 MB): a
// larger session goes out in several requests, one after the other.
struct GameAnalyticsLimits {
    std::size_t maxStoredSessions = 50;
    std::int64_t maxSessionAgeSeconds = 30 * 24 * 3600;
    std::size_t maxEventsPerSession = 2000;
    std::size_t maxRequestBytes = 900 * 1024;
};

// Everything the analytics handler reaches outside itself, so tests can give it a fixed clock,
// a loopback collector and a throwaway database.
struct GameAnalyticsServices {
    engine::HttpClient* http = nullptr;
    engine::KeyValueStore* store = nullptr;
    std::string databasePath;
    // Seconds since the epoch.
    std::function<std::int64_t()> clock;
    // Blocking connectivity probe, asked once per session end.
    std::function<bool()> isInternetAvailable;
    // A build setting by key ("GA_BASE_URL", "GA_KEY", "GA_SECRET_KEY"); empty when not set.
    std::function<std::string(const std::string&)> configurationValue;
    // Device details for the request parameters (the session number is filled in here).
    std::function<GameAnalyticsRequestParams()> deviceParams;
    std::function<void(const std::string&)> log;
    GameAnalyticsLimits limits;
};

// Sessions and events for the GameAnalytics REST service (version 2). Each session's events
// are kept in the database until the service acknowledges them: a session whose request fails
// stays stored and goes out again at the next session end. Main thread only.
class GameAnalyticsHandler {
public:
    static constexpr const char* SESSION_NUMBER_KEY = "GA_SESSION_NO";
    // Server times closer than this to the device's are taken as the same clock.
    static constexpr std::int64_t MIN_TIME_OFFSET_SECONDS = 10;

    explicit GameAnalyticsHandler(GameAnalyticsServices services);
    ~GameAnalyticsHandler();
    GameAnalyticsHandler(const GameAnalyticsHandler&) = delete;
    GameAnalyticsHandler& operator=(const GameAnalyticsHandler&) = delete;

    // Opens the database, sends "init" and starts the first session.
    void initGA(const std::string& userId);
    bool isInitialized() const { return m_initialized; }

    void startSession();
    // Closes every open stored session and, when online and enabled, sends each stored session
    // as its own request.
    void endSession();

    // An event of the current session; ignored before initGA.
    void postEvent(gaEventType type, const engine::ValueMap& fields);

    bool isEnabled() const { return m_enabled; }
    std::int64_t getServerTimeOffset() const { return m_serverTimeOffset; }
    const std::string& getSessionId() const { return m_sessionId; }
    const GameAnalyticsRequestParams& getRequestParams() const { return m_params; }
    std::size_t getRequestsInFlight() const { return m_eventsInFlight.size() + m_initInFlight; }
    AnalyticsDatabase& getDatabase() { return m_database; }

private:
    struct StoredSession {
        AnalyticsSessionRow row;
        std::unique_ptr<rapidjson::Document> root;
        bool isCurrent = false;
    };

    void readRequestParams();
    void sendInit();
    void onInitAnswer(const engine::HttpResponse& response);
    // `cut`: the request held only the first `sentCount` events, for the size limit.
    void onEventsAnswer(const std::string& sessionId, std::size_t sentCount, bool cut,
                        const engine::HttpResponse& response);
    void appendEvent(rapidjson::Document& root, gaEventType type, const std::string& sessionId,
                     int sessionNumber, const engine::ValueMap& fields);
    bool saveCurrentSession();
    void sendSession(const std::string& sessionId, const rapidjson::Document& root);
    // Forgets the first `count` events of a session (in memory for the current one, in its
    // row otherwise) and returns whether any are left to send.
    bool dropSentEvents(const std::string& sessionId, std::size_t count);
    // The stored sessions over the count or age bounds, oldest first, are deleted.
    void enforceStoredSessionBounds();
    // False, logged, for events the service would refuse whatever is done with them.
    bool acceptableEvent(gaEventType type, engine::ValueMap& fields) const;
    std::unique_ptr<rapidjson::Document> makeRoot(const std::string& sessionId) const;
    std::string signature(const std::string& body) const;
    void post(const std::string& endpoint, const std::string& body, const std::string& tag,
              std::function<void(const engine::HttpResponse&)> completion);
    std::int64_t now() const;
    void log(const std::string& line) const;

    GameAnalyticsServices m_services;
    GameAnalyticsSettings m_settings;
    GameAnalyticsRequestParams m_params;
    AnalyticsDatabase m_database;
    std::string m_userId;
    std::string m_sessionId;
    std::int64_t m_sessionStart = 0;
    bool m_sessionOpen = false;
    bool m_initialized = false;
    bool m_enabled = false;
    std::int64_t m_serverTimeOffset = 0;
    std::unique_ptr<rapidjson::Document> m_root;
    // Session id to the number of its events in the request in flight.
    std::map<std::string, std::size_t> m_eventsInFlight;
    std::size_t m_initInFlight = 0;
    // Events of the current session dropped at the per-session bound (logged once).
    bool m_sessionTrimmed = false;
    // Answers may arrive after the handler is gone (the HTTP client outlives it).
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
