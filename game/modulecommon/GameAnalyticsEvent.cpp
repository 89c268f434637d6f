#include "game/modulecommon/GameAnalyticsEvent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

using Allocator = rapidjson::Document::AllocatorType;

rapidjson::Value text(const std::string& value, Allocator& allocator) {
    return rapidjson::Value(value.c_str(), static_cast<rapidjson::SizeType>(value.size()),
                            allocator);
}

void addOwnFields(rapidjson::Value& object, const engine::ValueMap& fields, Allocator& allocator) {
    for (const auto& [key, value] : fields) {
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
                addOwnFields(nested, value.asValueMap(), allocator);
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
    return "";
}

rapidjson::Value buildGameAnalyticsEvent(gaEventType type, const GameAnalyticsEventContext& context,
                                         const GameAnalyticsRequestParams& params,
                                         const engine::ValueMap& fields, Allocator& allocator) {
    rapidjson::Value event(rapidjson::kObjectType);
    event.AddMember("category", text(gaEventCategory(type), allocator), allocator);
    event.AddMember("user_id", text(context.userId, allocator), allocator);
    event.AddMember("session_num", context.sessionNumber, allocator);
    event.AddMember("client_ts", static_cast<std::int64_t>(context.clientTs), allocator);
    event.AddMember("os_version", text(params.osVersion, allocator), allocator);
    event.AddMember("sdk_version", text(params.sdkVersion, allocator), allocator);
    event.AddMember("session_id", text(context.sessionId, allocator), allocator);
    event.AddMember("platform", text(params.platform, allocator), allocator);
    event.AddMember("v", params.apiVersion, allocator);
    event.AddMember("device", text(params.deviceModel, allocator), allocator);
    event.AddMember("manufacturer", text(params.manufacturer, allocator), allocator);
    addOwnFields(event, fields, allocator);
    return event;
}

std::string toJsonStringLiteral(const std::string& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    return buffer.GetString();
}
