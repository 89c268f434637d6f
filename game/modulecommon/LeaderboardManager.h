#pragma once

#include <memory>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "game/modulecommon/LeaderboardHandler.h"

class PlayerProgressManager;

// Posts the player's progress to the leaderboard when a session starts or ends and keeps the
// rank reminders current. A trip to the background that belongs to a share, an ad or a
// purchase does not end the session.
class LeaderboardManager {
public:
    static constexpr const char* PLATFORM = "android";

    LeaderboardManager(PlayerProgressManager& progress, engine::EventDispatcher& events);
    ~LeaderboardManager();
    LeaderboardManager(const LeaderboardManager&) = delete;
    LeaderboardManager& operator=(const LeaderboardManager&) = delete;

    // Also called once at start.
    void onEnterForeground();
    void onEnterBackground();
    // A post with a callback is skipped while an earlier one with a callback is running; a
    // post without one is always sent.
    void postLeaderboardPlayerData(LeaderboardHandler::ResultCallback callback);
    void loadLeaderboardPlayerData(LeaderboardHandler::PlayerDataCallback callback);
    void scheduleNotifications();
    void setManagedBackgroundTask(bool managed) { m_managedBackgroundTask = managed; }

    bool isSessionActive() const { return m_sessionActive; }
    bool isManagedBackgroundTask() const { return m_managedBackgroundTask; }
    // The row a post sends now.
    sLeaderboardData currentRow() const;

private:
    PlayerProgressManager& m_progress;
    engine::EventDispatcher& m_events;
    std::vector<engine::ListenerId> m_listeners;
    bool m_sessionActive = false;
    bool m_managedBackgroundTask = false;
    bool m_posting = false;
    LeaderboardHandler::ResultCallback m_pendingPostCallback;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
