#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "host/HostContext.h"
#include "host/IHostService.h"

namespace host {

// The host side of the game's configuration storage. The game hands over its whole build
// configuration ("loadConfiguration"); the host's other services read it by key, and can ask
// the game for a single key ("getValueForKeyNative", answered by "getValueForKeyCallback").
class ConfigurationStorageService : public IHostService {
public:
    static constexpr const char* RECEIVER_NAME = "ndk-receiver-configurationStorage-module";
    static constexpr const char* MODULE_CLASS_PATH =
        "com/tovalune/moduleconfigurationstorage/ModuleConfigurationStorage";

    explicit ConfigurationStorageService(const HostContext& context) : m_context(context) {}

    std::string getReceiverName() const override { return RECEIVER_NAME; }
    std::string getModuleClassPath() const override { return MODULE_CLASS_PATH; }
    bool handleMessage(const std::string& methodName, const engine::ValueMap& parameters) override;

    // What the game loaded for `key`, else the host's own build setting.
    std::optional<std::string> getValue(const std::string& key) const;
    // Asks the game; `answer` runs on the main thread when the game replies (with an empty
    // text for a key the game does not store). Replies for one key come back in asking order.
    void requestValueFromGame(const std::string& key, std::function<void(std::string)> answer);

private:
    void loadConfiguration(const engine::ValueMap& parameters);
    void answerFromGame(const engine::ValueMap& parameters);

    const HostContext& m_context;
    std::map<std::string, std::string> m_configuration;
    std::map<std::string, std::deque<std::function<void(std::string)>>> m_pendingRequests;
};

}  // namespace host
