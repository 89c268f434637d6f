/*
 * Connects the game to the host's services. Messages are routed by receiver name and module starts
 * by class path, both through the one list of services the host owns. The constructor fills the
 * context that services work with (game channel, log, directory, settings), so it has to be
 * complete before createDesktopHost adds the first service. Requests that no service takes are
 * logged or refused rather than treated as fatal.
 */
#include "host/DesktopHost.h"

#include <cstdio>

#include "host/AdsService.h"
#include "host/AnalyticsForwardingService.h"
#include "host/ConfigurationStorageService.h"
#include "host/DeviceIdentifier.h"
#include "host/GameReceiverService.h"
#include "host/InstallationDetectionService.h"
#include "host/LocalNotificationService.h"
#include "host/RateService.h"
#include "host/ShareService.h"
#include "host/StoreService.h"

namespace host {
namespace {

// Host modules the desktop host provides without a service of their own.
constexpr const char* COMMON_MODULE_CLASS_PATH = "com/tovalune/commonmodule/ModuleCommon";

void logToStandardError(const std::string& line) {
    // The line is passed as an argument, so a percent sign in it is printed as it stands.
    std::fprintf(stderr, "[desktop host] %s\n", line.c_str());
}

}  // namespace

DesktopHost::DesktopHost(DesktopHostOptions options, engine::HostCallbackChannel game)
    : m_options(std::move(options)) {
    // The default log is set first, because the context copies it and loading the settings may
    // already report problems.
    if (!m_options.log) {
        m_options.log = logToStandardError;
    }
    m_context.game = std::move(game);
    m_context.writableDirectory = m_options.writableDirectory;
    m_context.log = m_options.log;
    if (!m_options.settingsFile.empty()) {
        m_settings = HostSettings::load(m_options.settingsFile);
        for (const auto& problem : m_settings.getProblems()) {
            log(problem);
        }
    }
    // Set even without a settings file, so services then query an empty-handed HostSettings
    // instead of a null pointer. It points into this host and is valid only while the host lives.
    m_context.settings = &m_settings;
}

bool DesktopHost::addService(std::unique_ptr<IHostService> service) {
    if (!service) {
        return false;
    }
    // Receiver names must stay unique, since findService returns the first match and a second
    // service would never get a message. A refused service is destroyed on return.
    if (findService(service->getReceiverName())) {
        log("a service for receiver \"" + service->getReceiverName() + "\" is already there");
        return false;
    }
    m_services.push_back(std::move(service));
    return true;
}

// The host keeps ownership of the result; null means no service has that name.
IHostService* DesktopHost::findService(const std::string& receiverName) const {
    for (const auto& service : m_services) {
        if (service->getReceiverName() == receiverName) {
            return service.get();
        }
    }
    return nullptr;
}

void DesktopHost::receiveMessage(const engine::HostMessage& message) {
    IHostService* service = findService(message.receiver);
    if (!service) {
        log("no service for receiver \"" + message.receiver + "\"; message \"" +
            message.methodName + "\" ignored");
        return;
    }
    if (!service->handleMessage(message.methodName, message.parameters)) {
        log("receiver \"" + message.receiver + "\" does not know message \"" + message.methodName +
            "\"");
    }
}

bool DesktopHost::startModule(const std::string& classPath, const std::string& methodName,
                              bool isStatic) {
    // Refused before the search, so that an empty path cannot match a service whose own path is
    // empty.
    if (classPath.empty()) {
        return false;
    }
    if (classPath == COMMON_MODULE_CLASS_PATH) {
        // There is nothing to start here: "initialize" simply succeeds and other methods fail
        // without a log line.
        return methodName == "initialize";
    }
    for (const auto& service : m_services) {
        if (service->getModuleClassPath() == classPath) {
            const bool started = service->startModule(methodName);
            if (!started) {
                // `isStatic` only changes this wording; it plays no part in finding or starting
                // the module.
                log("module \"" + classPath + "\" has no " + (isStatic ? "static " : "") +
                    "method \"" + methodName + "\"");
            }
            return started;
        }
    }
    log("no host module \"" + classPath + "\"");
    return false;
}

engine::HostDeviceInformation DesktopHost::getDeviceInformation() {
    // Read once: the machine does not change while the game runs, and a damaged identifier
    // file should be reported once, not on every query.
    if (!m_deviceInformation) {
        const DeviceInformation device = readDeviceInformation(m_options.deviceSources);
        engine::HostDeviceInformation information;
        information.manufacturer = device.manufacturer;
        information.model = device.model;
        information.osVersion = device.osVersion;
        // Without a directory the identifier keeps its initial value, and that result is cached
        // like any other.
        if (m_options.writableDirectory.empty()) {
            log("no writable directory: the device has no unique identifier");
        } else {
            const DeviceIdentifierResult identifier =
                loadOrCreateDeviceIdentifier(m_options.writableDirectory);
            for (const auto& problem : identifier.problems) {
                log(problem);
            }
            information.uniqueIdentifier = identifier.identifier;
        }
        m_deviceInformation = information;
    }
    return *m_deviceInformation;
}

std::optional<std::string> DesktopHost::getBuildSetting(const std::string& key) {
    // Reads the host's own settings only, whereas ConfigurationStorageService::getValue prefers
    // what the game loaded.
    return m_settings.getValue(key);
}

std::shared_ptr<DesktopHost> createDesktopHost(DesktopHostOptions options,
                                               engine::HostCallbackChannel game) {
    // The host comes first because services such as AdsService keep a reference to its context. As
    // it also owns them, they do not outlive that context through this list.
    auto host = std::make_shared<DesktopHost>(std::move(options), std::move(game));
    host->addService(std::make_unique<ConfigurationStorageService>(host->getContext()));
    host->addService(std::make_unique<GameReceiverService>(host->getContext()));
    host->addService(std::make_unique<LocalNotificationService>(host->getContext()));
    host->addService(std::make_unique<AnalyticsForwardingService>(host->getContext()));
    host->addService(std::make_unique<ShareService>(host->getContext()));
    host->addService(std::make_unique<RateService>(host->getContext()));
    host->addService(std::make_unique<InstallationDetectionService>(host->getContext()));
    host->addService(std::make_unique<StoreService>(host->getContext()));
    host->addService(std::make_unique<AdsService>(host->getContext()));
    return host;
}

}  // namespace host
