/*
 * Turns rows read from the backend into player rows and notification rules, and compares player
 * rows for ranking. Both row functions walk the keys they receive, look each one up in a table of
 * small parsers and let the match fill one field of a default-built struct, so the order of keys
 * does not matter and an absent key leaves its default. Notification texts go through
 * LocalizationHandler while the row is being parsed, so the language file has to be loaded before
 * that.
 */
#include "game/modulecommon/LeaderboardData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "game/modulecommon/LocalizationHandler.h"

namespace {

using RowParser = void (*)(sLeaderboardData&, const engine::Value&);
using NotificationParser = void (*)(sLocalNotificationData&, const engine::Value&);

// Items that are not strings are dropped and the rest keep their order: ["a", 7, "b"] gives {"a",
// "b"}.
std::vector<std::string> texts(const engine::Value& value) {
    std::vector<std::string> result;
    for (const auto& item : value.asValueVector()) {
        if (item.getType() == engine::Value::Type::String) {
            result.push_back(item.asString());
        }
    }
    return result;
}

std::int64_t coinsFrom(const engine::Value& value) {
    const double coins = value.asDouble();
    // Checked ahead of the clamp, because NaN compares false with both limits and would pass
    // through it into the integer conversion.
    if (!std::isfinite(coins)) {
        return 0;
    }
    // Clamped: a corrupt row must not overflow the conversion.
    const double limit = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::clamp(coins, -limit, limit));
}

void parseCoins(sLeaderboardData& row, const engine::Value& v) {
    row.coins = coinsFrom(v);
}
void parseStars(sLeaderboardData& row, const engine::Value& v) {
    row.stars = v.asInt();
}
void parseSessionsTotal(sLeaderboardData& row, const engine::Value& v) {
    row.sessionsTotal = v.asInt();
}
void parseSpinsTotal(sLeaderboardData& row, const engine::Value& v) {
    row.spinsTotal = v.asInt();
}
void parsePurchases(sLeaderboardData& row, const engine::Value& v) {
    row.purchases = texts(v);
}
// Goes through addPlatform to keep the list free of duplicates: ["ios", "android", "ios"] becomes
// {"ios", "android"}.
void parsePlatforms(sLeaderboardData& row, const engine::Value& v) {
    row.platforms.clear();
    for (const auto& platform : texts(v)) {
        row.addPlatform(platform);
    }
}
void parsePlayerID(sLeaderboardData& row, const engine::Value& v) {
    row.playerId = v.asString();
}
void parseParseID(sLeaderboardData& row, const engine::Value& v) {
    row.objectId = v.asString();
}
// The date arrives as a nested map, the shape getPostData in LeaderboardHandler.cpp writes.
// Without "iso" the text stays empty and loses the date tie-break to a row that has a date.
void parseGameDateLast(sLeaderboardData& row, const engine::Value& v) {
    const auto& date = v.asValueMap();
    const auto iso = date.find("iso");
    if (iso != date.end()) {
        row.gameDateLast = iso->second.asString();
    }
}

// Built once, on the first call. Apart from "objectId", which the backend assigns, these keys must
// match the ones getPostData writes, or a posted field would not be read back.
const std::map<std::string, RowParser>& rowParsers() {
    static const std::map<std::string, RowParser> parsers = {
        {"coins", parseCoins},
        {"stars", parseStars},
        {"sessions_total", parseSessionsTotal},
        {"spins_total", parseSpinsTotal},
        {"purchases", parsePurchases},
        {"platforms", parsePlatforms},
        {"player_id", parsePlayerID},
        {"objectId", parseParseID},
        {"game_date_last", parseGameDateLast},
    };
    return parsers;
}

void parseNotificationID(sLocalNotificationData& rule, const engine::Value& v) {
    rule.objectId = v.asString();
}
void parseNotificationInterval(sLocalNotificationData& rule, const engine::Value& v) {
    rule.intervalSeconds = v.asInt();
}
// Stores finished texts, not keys, so rules already parsed keep their language until the rows are
// loaded and parsed again.
void parseNotificationTexts(sLocalNotificationData& rule, const engine::Value& v) {
    rule.texts.clear();
    for (const auto& key : texts(v)) {
        rule.texts.push_back(
            LocalizationHandler::getLocalizedValue("LEADERBOARD/NOTIFICATIONS/" + key));
    }
}
void parseNotificationModule(sLocalNotificationData& rule, const engine::Value& v) {
    rule.module = v.asString();
}

const std::map<std::string, NotificationParser>& notificationParsers() {
    static const std::map<std::string, NotificationParser> parsers = {
        {"objectId", parseNotificationID},
        {"interval_seconds", parseNotificationInterval},
        {"texts", parseNotificationTexts},
        {"module", parseNotificationModule},
    };
    return parsers;
}

}  // namespace

// Two rows equal in all four fields give false both ways round, the strict order that
// std::stable_sort requires. With 500 coins each, 3 stars rank before 2 and sessions are not
// looked at; spinsTotal takes no part.
bool sLeaderboardData::hasBiggerScoreThen(const sLeaderboardData& other) const {
    if (coins != other.coins) {
        return coins > other.coins;
    }
    if (stars != other.stars) {
        return stars > other.stars;
    }
    if (sessionsTotal != other.sessionsTotal) {
        return sessionsTotal > other.sessionsTotal;
    }
    // Text order, the longer text winning on equal prefixes: what std::string's order does.
    return gameDateLast > other.gameDateLast;
}

void sLeaderboardData::addPlatform(const std::string& platform) {
    if (std::find(platforms.begin(), platforms.end(), platform) == platforms.end()) {
        platforms.push_back(platform);
    }
}

sLeaderboardData parseLeaderboardRow(const engine::ValueMap& row) {
    sLeaderboardData data;
    for (const auto& [key, value] : row) {
        const auto parser = rowParsers().find(key);
        if (parser != rowParsers().end()) {
            parser->second(data, value);
        }
    }
    return data;
}

sLocalNotificationData parseNotificationRow(const engine::ValueMap& row) {
    sLocalNotificationData rule;
    for (const auto& [key, value] : row) {
        const auto parser = notificationParsers().find(key);
        if (parser != notificationParsers().end()) {
            parser->second(rule, value);
        }
    }
    return rule;
}

// The dots come on top of the 11 kept, so a 12-character id is shown as 14 characters.
std::string shortPlayerName(const std::string& playerId) {
    constexpr std::size_t shown = 11;
    return playerId.size() > shown ? playerId.substr(0, shown) + "..." : playerId;
}
