#pragma once

#include <map>
#include <string>

#include "engine/value/Value.h"

namespace engine {
class Node;
}

// The application's build settings by key ("APP_VERSION", "PARSE_APP_ID_DEVELOP",
// "GA_SECRET_KEY", "STORE_URL", ...): the packaged "Configurations.plist" first, then the host's
// own build settings through the bridge, where secrets live. Values are never logged.
class ConfigurationStorageHandler {
public:
    static constexpr const char* RECEIVER_NAME = "ndk-receiver-configurationStorage-module";
    static constexpr const char* CALLBACK_GROUP = "ConfigurationStorageHandlerSelector";
    static constexpr const char* MODULE_CLASS_PATH =
        "com/tovalune/moduleconfigurationstorage/ModuleConfigurationStorage";
    static constexpr const char* CONFIGURATION_FILE = "Configurations.plist";

    static ConfigurationStorageHandler* getInstance();
    static void destroyInstance();

    // Search paths, host module, "Configurations.plist" (also handed to the host), and the
    // host's "getValueForKeyNative" callback.
    void initialize();
    bool isInitialized() const { return m_initialized; }

    // The stored text, else the host's build setting, else an empty text.
    std::string getValueForKey(const std::string& key) const;
    // Reads a property-list dictionary through the search paths, sends it to the host as
    // "loadConfiguration" and stores every entry as text (later files overwrite). False, with
    // a log line naming the file, when it cannot be read; nothing stored then.
    bool loadConfigurationFile(const std::string& path);
    // The host asks for "key"; the answer "getValueForKeyCallback" carries the request's
    // parameters plus "value" to the receiver named by "ndkIdentifier".
    void getValueForKeyNative(engine::Node* target, const engine::Value& parameters);

private:
    std::map<std::string, std::string> m_values;
    bool m_initialized = false;
    bool m_callbackRegistered = false;
};
