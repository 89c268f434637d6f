#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/modulecommon/VersionManager.h"

namespace engine {
class KeyValueStore;
}

// Fixes the application version (from the build setting "APP_VERSION") and the time the game
// was first installed, and sets up the shared search paths and texts of the modules.
class CommonModule {
public:
    static constexpr const char* INSTALL_TIME_KEY = "GAME_COMMON_INSTALL_TIME";
    static constexpr const char* HOST_MODULE_CLASS_PATH = "com/tovalune/commonmodule/ModuleCommon";

    static CommonModule* getInstance();
    static void destroyInstance();

    // Search paths, texts, host module, install time (stored on the first start).
    static void initialize();
    // For tests and tools: the version and the store (the process-wide one by default).
    static void initialize(const std::string& appVersion, engine::KeyValueStore& store,
                           std::int64_t now);

    // True when `version` is not newer than the application's.
    static bool isVersionCompatible(const std::string& version);
    // Whole seconds since the epoch.
    static std::int64_t getGameInstallTime();
    static const VersionManager& getVersionManager();

private:
    void fixInstallTime(engine::KeyValueStore& store, std::int64_t now);

    VersionManager m_versionManager{"0"};
    std::int64_t m_installTime = 0;
};
