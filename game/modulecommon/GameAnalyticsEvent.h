#pragma once

#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "engine/value/Value.h"
#include "game/modulecommon/GameAnalyticsTypes.h"

// Who and when an event is about; the common annotations every event starts with.
struct GameAnalyticsEventContext {
    std::string userId;
    std::string sessionId;
    int sessionNumber = 0;
    std::int64_t clientTs = 0;
};

// One event as the service expects it: "category", "user_id", "session_num", "client_ts",
// "os_version", "sdk_version", "session_id", "platform", "v", "device", "manufacturer", in this
// order, then the event's own fields. Of the own fields, texts, ints, doubles and maps (nested
// the same way) are written; other kinds are left out.
rapidjson::Value buildGameAnalyticsEvent(gaEventType type, const GameAnalyticsEventContext& context,
                                         const GameAnalyticsRequestParams& params,
                                         const engine::ValueMap& fields,
                                         rapidjson::Document::AllocatorType& allocator);

// `text` as a JSON string literal, quotes and escapes included.
// The OS version as the service takes it: the platform, a space and the leading numeric
// version found in `osVersion` ("android 13.1" stays, "android" alone gives "android ").
std::string documentedOsVersion(const std::string& platform, const std::string& osVersion);

std::string toJsonStringLiteral(const std::string& text);
