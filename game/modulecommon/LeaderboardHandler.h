#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/modulecommon/LeaderboardData.h"
#include "game/modulecommon/iParseHandler.h"

// The global coins leaderboard in the backend class "Leaderboard" and the rank-based
// reminders of "LocalNotifications". One pending callback per request kind: a second request
// of a kind replaces the first one's callback. Every request answers its callback exactly once
// (success, failure, or a malformed answer treated as failure).
class LeaderboardHandler : private iParseHandler {
public:
    static constexpr const char* CLASS_NAME = "Leaderboard";
    static constexpr const char* NOTIFICATIONS_CLASS_NAME = "LocalNotifications";
    static constexpr int MAX_TOP_ROWS = 100;

    // Row (null when the player has no row), ok.
    using PlayerDataCallback =
        std::function<void(LeaderboardHandler*, const sLeaderboardData*, bool)>;
    using TopNCallback =
        std::function<void(LeaderboardHandler*, const std::vector<sLeaderboardData>&, bool)>;
    // Rank 1 is the best; -1 when it could not be obtained.
    using RankCallback = std::function<void(LeaderboardHandler*, int)>;
    using ResultCallback = std::function<void(LeaderboardHandler*, bool)>;
    // Where reminders go (the local notifications module): cancel by key, register by key.
    struct NotificationSink {
        std::function<void(const std::string& key)> cancel;
        std::function<void(const std::string& key, const std::string& text, int delaySeconds,
                           bool repeating)>
            schedule;
    };

    static LeaderboardHandler* getInstance();
    static void destroyInstance();

    // Stores the id, adds the module's search paths and texts, then loads the player's row and
    // the notification rules.
    static void initialize(const std::string& playerId);
    static const std::string& getCurrentPlayerId();

    static void loadPlayerData(PlayerDataCallback callback);
    static void loadTopN(int count, TopNCallback callback);
    static void getPlayerRank(std::int64_t coins, RankCallback callback);
    // PUT to the player's row when there is one, else POST; loads the player's row first when
    // it has not been loaded.
    static void postProgress(const sLeaderboardData& row, ResultCallback callback);
    static void deleteProgress(ResultCallback callback);
    static void loadNotifications();
    static void scheduleNotifications(int rank, int level, std::int64_t coins);

    static void setNotificationSink(NotificationSink sink);
    // For tests: the clock of the post's "game_date_last" and the generator choosing texts.
    static void setClock(std::function<std::time_t()> clock);
    static void setRandomSeed(std::uint32_t seed);

    const std::string& getPlayerObjectId() const { return m_playerObjectId; }
    bool isPlayerDataLoaded() const { return m_playerDataLoaded; }
    const std::map<std::string, sLocalNotificationData>& getNotificationRules() const {
        return m_notificationRules;
    }
    // The JSON body of a post of `row` at the current time, members in the backend's order.
    std::string getPostData(const sLeaderboardData& row) const;

    ~LeaderboardHandler();

private:
    void parseDataRetrievedSuccess(const std::string& tag, const engine::Value& data) override;
    void parseDataRetrievedFailed(const std::string& error) override;
    void failRequest(const std::string& tag);
    // The answer's "results" rows; without them the request fails (logged).
    const engine::ValueVector* resultsOrFail(const std::string& tag, const engine::Value& data);
    void sendPost(const sLeaderboardData& row);
    void sendDeferredPost();
    void requestPlayerData();

    std::string m_playerId;
    std::string m_playerObjectId;
    bool m_playerDataLoaded = false;
    std::map<std::string, sLocalNotificationData> m_notificationRules;

    PlayerDataCallback m_playerDataCallback;
    TopNCallback m_topNCallback;
    ResultCallback m_postCallback;
    ResultCallback m_deleteCallback;
    RankCallback m_rankCallback;
    // A post waiting for the player's row to be loaded or created.
    std::optional<sLeaderboardData> m_deferredPost;
    bool m_createInFlight = false;
    // This run made the player's row: a player-data answer without rows was sent before the
    // row existed and must not make the next post create a second one.
    bool m_rowCreatedHere = false;

    NotificationSink m_notificationSink;
    std::function<std::time_t()> m_clock;
    std::mt19937 m_random{std::random_device{}()};
};
