#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/value/Value.h"

// One player's row of the backend class "Leaderboard".
struct sLeaderboardData {
    std::int64_t coins = 0;
    int stars = 0;
    int spinsTotal = 0;
    int sessionsTotal = 0;
    std::vector<std::string> purchases;
    std::vector<std::string> platforms;  // no duplicates
    std::string playerId;
    std::string objectId;
    std::string gameDateLast;  // ISO date

    // True when this row ranks before `other`: more coins, then more stars, then more
    // sessions, then the later last game.
    bool hasBiggerScoreThen(const sLeaderboardData& other) const;
    // Adds a platform unless it is already listed.
    void addPlatform(const std::string& platform);
};

// One notification rule of the backend class "LocalNotifications".
struct sLocalNotificationData {
    std::string objectId;            // also the notification's key
    std::vector<std::string> texts;  // localised
    int intervalSeconds = 0;
    std::string module;
};

// A backend row as a player row; keys the game does not know are skipped, and a key whose
// value has the wrong kind leaves its field at the default.
sLeaderboardData parseLeaderboardRow(const engine::ValueMap& row);
// A backend row as a notification rule; each text key is localised as
// "LEADERBOARD/NOTIFICATIONS/" + key.
sLocalNotificationData parseNotificationRow(const engine::ValueMap& row);

// A player id as a row shows it: up to 11 characters whole, a longer one cut to 11 plus "...".
std::string shortPlayerName(const std::string& playerId);
