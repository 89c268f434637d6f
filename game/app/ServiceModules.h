#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace engine {
class Director;
class HostBridge;
class HttpClient;
}  // namespace engine
namespace host {
class DesktopHost;
}
class PlayerProgressManager;

// What the service modules talk through: the host application (the desktop host behind the
// host bridge, with its build settings file) and the one HTTP client of the backend, the
// analytics and the downloads.
//
// Made after the director (its main-thread queue carries the host's and the network's
// answers) and before the modules start; destroyed after stopGameServices() and before the
// director. While it lives its bridge is the one in charge, and the modules' log says once,
// not once per module, that no backend is configured or that it cannot be reached.
class ServicePlatform {
public:
    // `settingsFile` holds the build settings (backend address and keys, analytics keys, ...);
    // a missing file means none. `log` hears the host's problems.
    ServicePlatform(engine::Director& director, const std::filesystem::path& writableFolder,
                    const std::filesystem::path& settingsFile,
                    std::function<void(const std::string&)> log);
    ~ServicePlatform();
    ServicePlatform(const ServicePlatform&) = delete;
    ServicePlatform& operator=(const ServicePlatform&) = delete;

    engine::HttpClient& getHttpClient() { return *m_http; }
    engine::HostBridge& getBridge() { return *m_bridge; }
    host::DesktopHost& getHost() { return *m_host; }
    // Whether the build settings name a backend (address and both keys), and its REST root.
    void setBackend(bool configured, std::string restRoot) {
        m_backendConfigured = configured;
        m_restRoot = std::move(restRoot);
    }
    bool isBackendConfigured() const { return m_backendConfigured; }

private:
    std::unique_ptr<engine::HttpClient> m_http;
    std::unique_ptr<engine::HostBridge> m_bridge;
    std::shared_ptr<host::DesktopHost> m_host;
    std::function<void(const std::string&)> m_previousLog;
    bool m_backendConfigured = false;
    std::string m_restRoot;
    bool m_unreachableNoted = false;
};

// Starts every service module once, in the game's fixed order: configuration store, game
// texts, common module, local notifications, backend client, level catalogue, sounds, ads,
// sharing, shop, rating, placements, installation detection, consecutive-day bonus, card bonus
// game, analytics, version update, wheel spin, leaderboard. stopGameServices() ends them in
// the exact reverse. `progress` must be loaded: players who bought something see no
// placement ads. Without a reachable backend every module runs on its cached or packaged
// configuration and no call waits for the network.
void startServiceModules(engine::Director& director, ServicePlatform& platform,
                         const std::string& resolution, const PlayerProgressManager& progress);

// Hands the modules their screens and sinks: the shop's alerts, the daily bonus dialog, the
// wheel, the rate/share/update prompts; purchases as analytics business events; the
// leaderboard's rank reminders as local notifications (the level catalogue's new-level
// reminders are handed over as it starts). Call after startServiceModules().
void installModuleScreens();
