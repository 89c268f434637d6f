#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/bridge/HostCallbackChannel.h"
#include "engine/bridge/IHostApplication.h"
#include "host/DeviceInformation.h"
#include "host/HostContext.h"
#include "host/HostSettings.h"
#include "host/IHostService.h"

namespace host {

struct DesktopHostOptions {
    // Per-user state of the host (the device identifier) lives here.
    std::filesystem::path writableDirectory;
    // The build settings file; empty for none.
    std::filesystem::path settingsFile;
    DeviceInformationSources deviceSources;
    // Where problems are reported; standard error when not set.
    std::function<void(const std::string&)> log;
};

// The host application of the Linux desktop build. It routes each game message to the service
// registered for its receiver; services are added one per file (see createDesktopHost).
class DesktopHost : public engine::IHostApplication {
public:
    DesktopHost(DesktopHostOptions options, engine::HostCallbackChannel game);
    // Services keep a reference to the context.
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // False (and logged) when a service for the same receiver is already there.
    bool addService(std::unique_ptr<IHostService> service);
    IHostService* findService(const std::string& receiverName) const;
    const HostContext& getContext() const { return m_context; }

    void receiveMessage(const engine::HostMessage& message) override;
    bool startModule(const std::string& classPath, const std::string& methodName,
                     bool isStatic) override;
    engine::HostDeviceInformation getDeviceInformation() override;
    std::optional<std::string> getBuildSetting(const std::string& key) override;

private:
    void log(const std::string& line) const { m_context.log(line); }

    DesktopHostOptions m_options;
    HostSettings m_settings;
    HostContext m_context;
    std::vector<std::unique_ptr<IHostService>> m_services;
    std::optional<engine::HostDeviceInformation> m_deviceInformation;
};

// The desktop host with every service it has so far.
std::shared_ptr<DesktopHost> createDesktopHost(DesktopHostOptions options,
                                               engine::HostCallbackChannel game);

}  // namespace host
