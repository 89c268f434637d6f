/*
 * Holds the application's version and first-install time in a single lazily made instance, which
 * the static methods reach through getInstance(). The start-up initialize() registers the shared
 * resources, starts the host module and then passes the configured version, the store and the
 * clock to the other overload. Until that has run, the version is "0" and the install time 0.
 */
#include "game/modulecommon/CommonModule.h"

#include <chrono>

#include "engine/files/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ConfigurationStorageHandler.h"
#include "game/modulecommon/LocalizationHandler.h"

namespace {

// getInstance() and destroyInstance() share this one slot. After a reset the next getInstance()
// makes a new instance with default values, so initialize() has to run again.
std::unique_ptr<CommonModule>& instanceSlot() {
    static std::unique_ptr<CommonModule> instance;
    return instance;
}

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

CommonModule* CommonModule::getInstance() {
    auto& instance = instanceSlot();
    if (!instance) {
        instance = std::make_unique<CommonModule>();
    }
    return instance.get();
}

void CommonModule::destroyInstance() {
    instanceSlot().reset();
}

void CommonModule::initialize() {
    auto& files = engine::FileUtils::getInstance();
    // The folder depends on the device type, which comes from the Director's frame size; without a
    // Director it is "SD".
    files.addSearchPath("ModuleCommonResources/" + CommonModuleUtils::getDeviceType());
    files.addSearchPath("ModuleCommonResources");
    files.addSearchPath("ModuleCommonResources/ModuleCommonFiles");
    LocalizationHandler::setDefaultLanguage("en");
    LocalizationHandler::loadCurrentLanguageFile("", "localizable");
    CommonModuleUtils::setupHostModule(HOST_MODULE_CLASS_PATH, "initialize", false);
    initialize(ConfigurationStorageHandler::getInstance()->getValueForKey("APP_VERSION"),
               engine::KeyValueStore::getInstance(), secondsNow());
}

void CommonModule::initialize(const std::string& appVersion, engine::KeyValueStore& store,
                              std::int64_t now) {
    CommonModule* self = getInstance();
    self->m_versionManager = VersionManager(appVersion);
    self->fixInstallTime(store, now);
}

void CommonModule::fixInstallTime(engine::KeyValueStore& store, std::int64_t now) {
    m_installTime = static_cast<std::int64_t>(store.getDoubleForKey(INSTALL_TIME_KEY, 0));
    // Zero stands for "not stored yet". A first start at 1700000000 writes that time, and a start
    // a day later reads it back and ignores its own clock. A double holds whole seconds of this
    // size exactly.
    if (m_installTime == 0) {
        m_installTime = now;
        store.setDoubleForKey(INSTALL_TIME_KEY, static_cast<double>(now));
        store.flush();
    }
}

bool CommonModule::isVersionCompatible(const std::string& version) {
    return getInstance()->m_versionManager.isCompatible(VersionManager(version));
}

std::int64_t CommonModule::getGameInstallTime() {
    return getInstance()->m_installTime;
}

// The reference points into the instance, so it must not be kept across destroyInstance().
const VersionManager& CommonModule::getVersionManager() {
    return getInstance()->m_versionManager;
}
