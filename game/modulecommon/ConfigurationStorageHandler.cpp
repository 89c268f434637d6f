/*
 * Answers build-setting lookups from one process-wide object that is created on first use.
 * initialize() adds the search paths, starts the host module, fills m_values from the packaged
 * file and only then registers the host's callback, so a request from the host finds the file's
 * values in place. Native callers and the host's callback share the same lookup in
 * getValueForKey(). Without a bridge the stored values still serve, but nothing is sent to the
 * host.
 */
#include "game/modulecommon/ConfigurationStorageHandler.h"

#include <memory>

#include "engine/bridge/HostBridge.h"
#include "engine/files/FileUtils.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ModuleLog.h"

namespace {

// The function-local static is built at the first call, so it does not depend on the order in
// which globals are initialised.
std::unique_ptr<ConfigurationStorageHandler>& instanceSlot() {
    static std::unique_ptr<ConfigurationStorageHandler> instance;
    return instance;
}

}  // namespace

ConfigurationStorageHandler* ConfigurationStorageHandler::getInstance() {
    auto& instance = instanceSlot();
    if (!instance) {
        instance = std::make_unique<ConfigurationStorageHandler>();
    }
    return instance.get();
}

void ConfigurationStorageHandler::destroyInstance() {
    // The callback captures a raw `this`, so its group has to leave the bridge before the object
    // is deleted. The slot is read directly because getInstance() would create an instance merely
    // to destroy it.
    if (instanceSlot() && instanceSlot()->m_callbackRegistered) {
        if (auto* bridge = engine::HostBridge::getInstance()) {
            bridge->removeCallbackGroup(CALLBACK_GROUP);
        }
    }
    instanceSlot().reset();
}

void ConfigurationStorageHandler::initialize() {
    auto& files = engine::FileUtils::getInstance();
    files.addSearchPath("ModuleConfigurationStorageResources");
    files.addSearchPath("ModuleConfigurationStorageResources/android");
    CommonModuleUtils::setupHostModule(MODULE_CLASS_PATH, "initialize", false);
    // The bare file name resolves through the search paths added above. A missing file is no error
    // here, and the check avoids the failure line loadConfigurationFile() would log.
    if (files.isFileExist(CONFIGURATION_FILE)) {
        loadConfigurationFile(CONFIGURATION_FILE);
    }
    // A repeated initialize() reads the file again but registers once. The flag is set only when a
    // bridge exists, so a later call can still register.
    if (!m_callbackRegistered) {
        if (auto* bridge = engine::HostBridge::getInstance()) {
            bridge->addCallback(CALLBACK_GROUP, "getValueForKeyNative",
                                [this](engine::Node* target, const engine::Value& parameters) {
                                    getValueForKeyNative(target, parameters);
                                });
            m_callbackRegistered = true;
        }
    }
    m_initialized = true;
}

std::string ConfigurationStorageHandler::getValueForKey(const std::string& key) const {
    const auto found = m_values.find(key);
    // A key stored with an empty text counts as found and hides the host's setting of the same
    // name.
    if (found != m_values.end()) {
        return found->second;
    }
    if (auto* bridge = engine::HostBridge::getInstance()) {
        if (auto value = bridge->getBuildSetting(key)) {
            return *value;
        }
    }
    return {};
}

bool ConfigurationStorageHandler::loadConfigurationFile(const std::string& path) {
    std::string error;
    const auto map = engine::FileUtils::getInstance().getValueMapFromFile(path, &error);
    if (!map) {
        modulecommon::logModuleLine("ConfigurationStorageHandler: " + error +
                                    "; no build settings loaded from it");
        return false;
    }
    if (auto* bridge = engine::HostBridge::getInstance()) {
        // The host gets the whole map, including the nested entries that the loop below skips.
        bridge->sendMessage("loadConfiguration", engine::Value(*map), RECEIVER_NAME);
    }
    for (const auto& [key, value] : *map) {
        const auto type = value.getType();
        if (type == engine::Value::Type::Map || type == engine::Value::Type::Vector) {
            modulecommon::logModuleLine("ConfigurationStorageHandler: " + path + ": " + key +
                                        ": a setting is a text, number or boolean, not " +
                                        engine::toString(type) + "; skipped");
            continue;
        }
        m_values[key] = value.asString();
    }
    return true;
}

void ConfigurationStorageHandler::getValueForKeyNative(engine::Node*,
                                                       const engine::Value& parameters) {
    const auto& request = parameters.asValueMap();
    const auto key = request.find("key");
    const auto receiver = request.find("ndkIdentifier");
    if (receiver == request.end() || receiver->second.asString().empty()) {
        modulecommon::logModuleLine(
            "ConfigurationStorageHandler: getValueForKeyNative without \"ndkIdentifier\"; "
            "nobody to answer");
        return;
    }
    // Starting from a copy of the request hands the host its own parameters back; a "value"
    // already in the request is overwritten.
    engine::ValueMap answer = request;
    if (key == request.end()) {
        modulecommon::logModuleLine(
            "ConfigurationStorageHandler: getValueForKeyNative without \"key\"; answered "
            "with an empty value");
        answer["value"] = engine::Value(std::string());
    } else {
        answer["value"] = engine::Value(getValueForKey(key->second.asString()));
    }
    if (auto* bridge = engine::HostBridge::getInstance()) {
        bridge->sendMessage("getValueForKeyCallback", engine::Value(std::move(answer)),
                            receiver->second.asString());
    }
}
