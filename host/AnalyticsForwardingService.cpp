/*
 * Turns each custom event of the game into one line of text, which is both logged and kept in
 * arrival order.
 */
#include "host/AnalyticsForwardingService.h"

#include "engine/value/ValueJson.h"

namespace host {

bool AnalyticsForwardingService::handleMessage(const std::string& methodName,
                                               const engine::ValueMap& parameters) {
    if (methodName != "postCustomEvent") {
        return false;
    }
    const auto name = parameters.find("eventName");
    if (name == parameters.end() || name->second.getType() != engine::Value::Type::String) {
        // Still counts as handled: false is kept for unknown method names, which the host logs as
        // such.
        m_context.log("postCustomEvent without an \"eventName\" text; ignored");
        return true;
    }
    std::string line = "analytics event \"" + name->second.asString() + "\"";
    // Value and parameters are optional, and each is added only when present.
    if (const auto value = parameters.find("eventValue"); value != parameters.end()) {
        line += " value " + engine::valueToJson(value->second);
    }
    if (const auto params = parameters.find("eventParams"); params != parameters.end()) {
        line += " parameters " + engine::valueToJson(params->second);
    }
    m_forwarded.push_back(line);
    m_context.log(line);
    return true;
}

}  // namespace host
