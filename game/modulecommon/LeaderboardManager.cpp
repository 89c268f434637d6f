/*
 * Turns foreground and background switches into session changes, and on each change refreshes the
 * rank reminders and posts the player's current row. m_sessionActive filters out repeated
 * switches, while m_managedBackgroundTask, raised by the event listeners, makes both switches do
 * nothing. Within this class the flag is lowered only through setManagedBackgroundTask(false), so
 * that call has to come before switches count again.
 */
#include "game/modulecommon/LeaderboardManager.h"

#include "game/events/CustomEvents.h"
#include "game/economy/PlayerProgressManager.h"

LeaderboardManager::LeaderboardManager(PlayerProgressManager& progress,
                                       engine::EventDispatcher& events)
    : m_progress(progress), m_events(events) {
    for (const std::string* name : {&events::X_SHARE_MANAGED_BACKGROUND_TASK_STARTED,
                                    &events::MANAGED_BACKGROUND_TASK_STARTED,
                                    &events::INAPP_PURCHASE_MANAGED_BACKGROUND_TASK_STARTED}) {
        m_listeners.push_back(m_events.addCustomEventListener(
            *name, [this](engine::EventCustom&) { m_managedBackgroundTask = true; }, 1));
    }
}

// The listeners capture this, so they are removed here, and the dispatcher must outlive the
// manager.
LeaderboardManager::~LeaderboardManager() {
    for (const auto id : m_listeners) {
        m_events.removeEventListener(id);
    }
}

void LeaderboardManager::onEnterForeground() {
    if (m_sessionActive || m_managedBackgroundTask) {
        return;
    }
    m_sessionActive = true;
    // Raised before the post, so the row sent already counts the session now starting: 4 stored
    // sessions are posted as 5.
    m_progress.setTotalSessions(m_progress.getTotalSessions() + 1);
    m_progress.backupUser();
    scheduleNotifications();
    postLeaderboardPlayerData(nullptr);
}

void LeaderboardManager::onEnterBackground() {
    if (!m_sessionActive || m_managedBackgroundTask) {
        return;
    }
    m_sessionActive = false;
    scheduleNotifications();
    postLeaderboardPlayerData(nullptr);
}

sLeaderboardData LeaderboardManager::currentRow() const {
    sLeaderboardData row;
    row.coins = m_progress.getCurrentCredits();
    row.stars = m_progress.getCurrentStars();
    row.purchases = m_progress.getPurchasedProducts();
    row.spinsTotal = static_cast<int>(m_progress.getTotalSpins());
    row.sessionsTotal = static_cast<int>(m_progress.getTotalSessions());
    row.addPlatform(PLATFORM);
    return row;
}

void LeaderboardManager::postLeaderboardPlayerData(LeaderboardHandler::ResultCallback callback) {
    if (callback) {
        if (m_posting) {
            return;
        }
        m_posting = true;
        m_pendingPostCallback = std::move(callback);
    }
    // Every post carries the same answer path: a later post replaces the handler's pending
    // callback, and the waiting caller must still hear back.
    std::weak_ptr<bool> alive = m_alive;
    LeaderboardHandler::postProgress(
        currentRow(), [this, alive](LeaderboardHandler* handler, bool ok) {
            // If a post with a callback is followed by one without, the second one's answer clears
            // m_posting and calls the waiting callback. An answer that finds nobody waiting stops
            // here.
            if (alive.expired() || !m_posting) {
                return;
            }
            // Cleared before the callback runs, so that it can itself start another post with a
            // callback.
            m_posting = false;
            LeaderboardHandler::ResultCallback waiting = std::move(m_pendingPostCallback);
            m_pendingPostCallback = nullptr;
            if (waiting) {
                waiting(handler, ok);
            }
        });
}

void LeaderboardManager::loadLeaderboardPlayerData(
    LeaderboardHandler::PlayerDataCallback callback) {
    LeaderboardHandler::loadPlayerData(std::move(callback));
}

void LeaderboardManager::scheduleNotifications() {
    const std::int64_t coins = m_progress.getCurrentCredits();
    const int stars = m_progress.getCurrentStars();
    // Captures values instead of this, so the answer needs no m_alive check and the reminders use
    // the same coins the rank was asked for.
    LeaderboardHandler::getPlayerRank(coins, [coins, stars](LeaderboardHandler*, int rank) {
        if (rank >= 0) {
            LeaderboardHandler::scheduleNotifications(rank, stars, coins);
        }
    });
}
