#pragma once

#include <set>
#include <string>

#include "host/HostContext.h"
#include "host/IHostService.h"

namespace host {

// Which of the maker's other games are installed. The desktop cannot see phone packages, so
// the build setting "DESKTOP_INSTALLED_GAMES" lists them (package names separated by commas).
class InstallationDetectionService : public IHostService {
public:
    static constexpr const char* RECEIVER_NAME = "ndk-receiver-installationdetection-module";
    static constexpr const char* MODULE_CLASS_PATH =
        "com/tovalune/installationdetection/ModuleInstallationDetection";
    static constexpr const char* INSTALLED_GAMES_SETTING = "DESKTOP_INSTALLED_GAMES";

    explicit InstallationDetectionService(const HostContext& context) : m_context(context) {}

    std::string getReceiverName() const override { return RECEIVER_NAME; }
    std::string getModuleClassPath() const override { return MODULE_CLASS_PATH; }
    bool handleMessage(const std::string& methodName, const engine::ValueMap& parameters) override;

    std::set<std::string> getInstalledPackages() const;

private:
    const HostContext& m_context;
};

}  // namespace host
