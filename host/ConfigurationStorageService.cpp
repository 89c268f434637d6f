/*
 * Keeps the game's configuration as texts and serves it to the host, falling back to the build
 * settings for keys the game did not load. Questions to the game are asynchronous:
 * requestValueFromGame queues a callback under its key, and the game's later reply comes in
 * through handleMessage and runs the oldest one waiting.
 */
#include "host/ConfigurationStorageService.h"

#include "engine/bridge/HostMessage.h"

namespace host {

bool ConfigurationStorageService::handleMessage(const std::string& methodName,
                                                const engine::ValueMap& parameters) {
    if (methodName == "loadConfiguration") {
        loadConfiguration(parameters);
        return true;
    }
    if (methodName == "getValueForKeyCallback") {
        answerFromGame(parameters);
        return true;
    }
    return false;
}

void ConfigurationStorageService::loadConfiguration(const engine::ValueMap& parameters) {
    for (const auto& [key, value] : parameters) {
        // This entry addresses the message to its receiver and is not a setting.
        if (key == engine::HOST_RECEIVER_PARAMETER) {
            continue;
        }
        const auto type = value.getType();
        if (type == engine::Value::Type::Map || type == engine::Value::Type::Vector ||
            type == engine::Value::Type::Null) {
            m_context.log(std::string("loadConfiguration: ") + key +
                          ": a setting must be a text, number or boolean, not " + value.describe() +
                          "; skipped");
            continue;
        }
        // A later load overwrites the keys it repeats and leaves the others in place.
        m_configuration[key] = value.asString();
    }
}

void ConfigurationStorageService::answerFromGame(const engine::ValueMap& parameters) {
    const auto key = parameters.find("key");
    if (key == parameters.end() || key->second.getType() != engine::Value::Type::String) {
        m_context.log("getValueForKeyCallback without a key text; ignored");
        return;
    }
    auto pending = m_pendingRequests.find(key->second.asString());
    if (pending == m_pendingRequests.end() || pending->second.empty()) {
        m_context.log("getValueForKeyCallback for \"" + key->second.asString() +
                      "\" that nobody asked for; ignored");
        return;
    }
    // The callback is taken out and the queue tidied before it runs, so it may itself request the
    // same key without disturbing an iterator still in use here. Erasing the emptied queue keeps
    // only keys with someone waiting.
    auto answer = std::move(pending->second.front());
    pending->second.pop_front();
    if (pending->second.empty()) {
        m_pendingRequests.erase(pending);
    }
    const auto value = parameters.find("value");
    answer(value == parameters.end() ? std::string() : value->second.asString());
}

std::optional<std::string> ConfigurationStorageService::getValue(const std::string& key) const {
    const auto found = m_configuration.find(key);
    if (found != m_configuration.end()) {
        return found->second;
    }
    return m_context.settings ? m_context.settings->getValue(key) : std::nullopt;
}

void ConfigurationStorageService::requestValueFromGame(const std::string& key,
                                                       std::function<void(std::string)> answer) {
    if (!answer) {
        return;
    }
    engine::ValueMap request;
    request["key"] = engine::Value(key);
    request[engine::HOST_RECEIVER_PARAMETER] = engine::Value(RECEIVER_NAME);
    // When the call fails, nothing is queued and `answer` never runs.
    if (!m_context.game.call("getValueForKeyNative", engine::Value(std::move(request)))) {
        m_context.log("the game is gone; \"" + key + "\" not requested");
        return;
    }
    m_pendingRequests[key].push_back(std::move(answer));
}

}  // namespace host
