/*
 * Turns one analytics event into the JSON object the service takes. buildGameAnalyticsEvent()
 * writes the shared annotations first, cleaning the device texts on the way, and then lets
 * addOwnFields() append the caller's fields. The object's memory comes from the caller's
 * allocator, so the result must not outlive the document that owns it. No function here keeps
 * state between calls.
 */
#include "game/modulecommon/GameAnalyticsEvent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

using Allocator = rapidjson::Document::AllocatorType;

// Copies the bytes into the allocator, so `value` may be a temporary. Passing the size keeps a
// text with an embedded zero byte whole.
rapidjson::Value text(const std::string& value, Allocator& allocator) {
    return rapidjson::Value(value.c_str(), static_cast<rapidjson::SizeType>(value.size()),
                            allocator);
}

// The service refuses empty device details; its documentation asks for "unknown" instead.
std::string orUnknown(const std::string& value) {
    // A longer text is cut to its first 64 bytes.
    return value.empty() ? std::string("unknown") : value.substr(0, 64);
}

// Has to name each member buildGameAnalyticsEvent() writes itself. rapidjson's AddMember does not
// look for an existing name, so an annotation missing here could appear twice in an event.
bool isAnnotation(const std::string& key) {
    static const char* const annotations[] = {
        "category",   "user_id",  "session_num", "client_ts", "os_version",  "sdk_version",
        "session_id", "platform", "v",           "device",    "manufacturer"};
    for (const char* annotation : annotations) {
        if (key == annotation) {
            return true;
        }
    }
    return false;
}

void addOwnFields(rapidjson::Value& object, const engine::ValueMap& fields, Allocator& allocator,
                  bool topLevel) {
    for (const auto& [key, value] : fields) {
        // Only the top level is filtered: {"v": 1, "info": {"v": 2}} loses the outer "v" and keeps
        // the inner one.
        if (topLevel && isAnnotation(key)) {
            // A second "category" (or any annotation) would make the service refuse the event.
            continue;
        }
        switch (value.getType()) {
            case engine::Value::Type::String:
                object.AddMember(text(key, allocator), text(value.asString(), allocator),
                                 allocator);
                break;
            case engine::Value::Type::Int:
                object.AddMember(text(key, allocator), rapidjson::Value(value.asInt()), allocator);
                break;
            case engine::Value::Type::Double:
                object.AddMember(text(key, allocator), rapidjson::Value(value.asDouble()),
                                 allocator);
                break;
            case engine::Value::Type::Map: {
                rapidjson::Value nested(rapidjson::kObjectType);
                addOwnFields(nested, value.asValueMap(), allocator, false);
                // AddMember moves `nested` into the object and leaves it null, so it has to be
                // filled before this call.
                object.AddMember(text(key, allocator), nested, allocator);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace

const char* gaEventCategory(gaEventType type) {
    switch (type) {
        case GA_EVENT_USER:
            return "user";
        case GA_EVENT_SESSION_END:
            return "session_end";
        case GA_EVENT_BUSINESS:
            return "business";
        case GA_EVENT_PROGRESSION:
            return "progression";
        case GA_EVENT_RESOURCE:
            return "resource";
        case GA_EVENT_DESIGN:
            return "design";
        case GA_EVENT_TROUBLESHOOTING:
            return "troubleshooting";
        case GA_EVENT_ERROR:
            return "error";
    }
    // Reached only by a value that none of the cases names. Without a default label, a compiler
    // can warn about an enumerator that was added but not handled.
    return "";
}

rapidjson::Value buildGameAnalyticsEvent(gaEventType type, const GameAnalyticsEventContext& context,
                                         const GameAnalyticsRequestParams& params,
                                         const engine::ValueMap& fields, Allocator& allocator) {
    rapidjson::Value event(rapidjson::kObjectType);
    // Literal names are stored by reference, as they live for the whole run; string values go
    // through text() to be copied.
    event.AddMember("category", text(gaEventCategory(type), allocator), allocator);
    event.AddMember("user_id", text(context.userId, allocator), allocator);
    event.AddMember("session_num", context.sessionNumber, allocator);
    event.AddMember("client_ts", static_cast<std::int64_t>(context.clientTs), allocator);
    event.AddMember("os_version",
                    text(documentedOsVersion(params.platform, params.osVersion), allocator),
                    allocator);
    event.AddMember("sdk_version", text(params.sdkVersion, allocator), allocator);
    event.AddMember("session_id", text(context.sessionId, allocator), allocator);
    event.AddMember("platform", text(params.platform, allocator), allocator);
    event.AddMember("v", params.apiVersion, allocator);
    event.AddMember("device", text(orUnknown(params.deviceModel), allocator), allocator);
    event.AddMember("manufacturer", text(orUnknown(params.manufacturer), allocator), allocator);
    addOwnFields(event, fields, allocator, true);
    return event;
}

std::string documentedOsVersion(const std::string& platform, const std::string& osVersion) {
    // The service takes "<platform> <digits>[.<digits>[.<digits>]]" only, the version part
    // possibly empty when it is not known: keep the first run of digits and dots of the text.
    std::string version;
    int components = 1;
    int digits = 0;
    // Without a digit in the text, find_first_of gives npos, which is not below size(); the loop
    // is skipped and the version stays empty.
    for (std::size_t i = osVersion.find_first_of("0123456789"); i < osVersion.size(); ++i) {
        const char c = osVersion[i];
        if (c >= '0' && c <= '9' && digits < 5) {
            version.push_back(c);
            ++digits;
        } else if (c == '.' && components < 3 && digits > 0 && i + 1 < osVersion.size() &&
                   osVersion[i + 1] >= '0' && osVersion[i + 1] <= '9') {
            version.push_back(c);
            ++components;
            digits = 0;
        } else {
            break;
        }
    }
    return platform + " " + version;
}

std::string toJsonStringLiteral(const std::string& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    // The writer escapes control characters, a zero byte included, so the zero-terminated buffer
    // holds the complete literal.
    return buffer.GetString();
}
