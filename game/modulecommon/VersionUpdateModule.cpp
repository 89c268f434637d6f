/*
 * Decides whether the configured version is newer than the running application and runs one alert
 * at a time through a presenter supplied from outside. Configuration comes first from the cache
 * and then from the backend's answer, both through applyConfiguration(). showUpdateAlert() stores
 * the caller's callback, and openStore(), dismiss() or a failed presentation hand it back through
 * finish(). The presenter and the force switch are static, so they outlive destroyInstance(),
 * while the configuration belongs to the instance.
 */
#include "game/modulecommon/VersionUpdateModule.h"

#include <sstream>
#include <vector>

#include "engine/files/FileUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/PromptConfigurationRow.h"
#include "game/modulecommon/RateUtils.h"
#include "game/modulecommon/RemoteConfigurationCache.h"

VersionUpdateModule* VersionUpdateModule::s_instance = nullptr;
VersionUpdateModule::AlertPresenter VersionUpdateModule::s_presenter;
bool VersionUpdateModule::m_isForceUpdateEnabled = false;

namespace {

// strtol reads the leading digits of each piece, so "3b" counts as 3 and a piece without digits as
// 0. An empty text gives an empty list.
std::vector<long> componentsOf(const std::string& version) {
    std::vector<long> components;
    std::stringstream stream(version);
    std::string piece;
    while (std::getline(stream, piece, '.')) {
        components.push_back(std::strtol(piece.c_str(), nullptr, 10));
    }
    return components;
}

}  // namespace

VersionUpdateModule* VersionUpdateModule::getInstance() {
    if (!s_instance) {
        s_instance = new VersionUpdateModule();
    }
    return s_instance;
}

void VersionUpdateModule::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

VersionUpdateModule::~VersionUpdateModule() {
    // initialize() passed this object as the receiver of a request, so it is withdrawn before its
    // memory goes.
    ParseHandler::forgetHandler(this);
}

void VersionUpdateModule::setAlertPresenter(AlertPresenter presenter) {
    s_presenter = std::move(presenter);
}

void VersionUpdateModule::initialize(bool forceEnabled) {
    m_isForceUpdateEnabled = forceEnabled;
    auto& files = engine::FileUtils::getInstance();
    files.addSearchPath("ModuleVersionUpdateResources");
    files.addSearchPath("ModuleVersionUpdateResources/Configs");
    LocalizationHandler::setDefaultLanguage("en");
    LocalizationHandler::loadCurrentLanguageFile("ModuleVersionUpdateFiles/", "localizable");
    VersionUpdateModule* module = getInstance();
    // The cached values go in before the request is made, so that the backend's answer is applied
    // last and wins. Without a cached copy an empty map takes the same path.
    const auto cached =
        modulecommon::loadRemoteConfiguration(CONFIGURATION_FILE, CONFIGURATION_FILE);
    module->applyConfiguration(cached ? cached->configuration : engine::ValueMap{});
    ParseHandler::getParseClassData(CONFIGURATION_CLASS, module);
}

void VersionUpdateModule::applyConfiguration(const engine::ValueMap& configuration) {
    PromptConfigurationRow row(CONFIGURATION_CLASS, CONFIGURATION_FILE, configuration,
                               {"android", "amazon"});
    m_version = row.version("Version");
    m_force = row.flag("Force");
    m_storeUrl = row.text("StoreUrl");
}

bool VersionUpdateModule::isNewer(const std::string& configuredVersion,
                                  const std::string& applicationVersion) {
    const auto configured = componentsOf(configuredVersion);
    const auto application = componentsOf(applicationVersion);
    // The first difference decides: configured "1.10" against application "1.9" compares 10 with 9
    // and is newer. Extra application components are not looked at, so "1.2" is not newer than
    // "1.2.5".
    for (std::size_t i = 0; i < configured.size(); ++i) {
        const long own = i < application.size() ? application[i] : 0;
        if (own < configured[i]) {
            return true;
        }
        if (own > configured[i]) {
            return false;
        }
    }
    return false;
}

bool VersionUpdateModule::isUpdateAvailable() const {
    return !m_version.empty() && isNewer(m_version, RateUtils::configurationValue("APP_VERSION"));
}

void VersionUpdateModule::showUpdateAlert(engine::Node* parent, DoneCallback done) {
    // Stored before the check, because finish() delivers the callback from here in every branch.
    m_done = std::move(done);
    if (!isUpdateAvailable()) {
        finish();
        return;
    }
    if (!s_presenter || !s_presenter(parent, isForced())) {
        modulecommon::logModuleLine("version update: no alert can be shown; closed");
        finish();
    }
}

void VersionUpdateModule::openStore() {
    RateUtils::openStorePage();
    finish();
}

void VersionUpdateModule::dismiss() {
    finish();
}

void VersionUpdateModule::finish() {
    // Moved out and cleared before the call, so that `done` may open another alert without its new
    // callback being wiped. A second finish() finds nothing to call.
    DoneCallback done = std::move(m_done);
    m_done = nullptr;
    if (done) {
        done();
    }
}

void VersionUpdateModule::parseDataRetrievedSuccess(const std::string& /*tag*/,
                                                    const engine::Value& data) {
    if (!modulecommon::storeRemoteConfiguration(CONFIGURATION_FILE, data)) {
        return;
    }
    applyConfiguration(data.asValueMap());
    // Must follow applyConfiguration(), which sets the version being compared. The cached
    // configuration does not touch this flag; isUpdateAvailable() compares afresh on each call.
    m_alertAvailable = isUpdateAvailable();
    if (m_forceCallback) {
        // Passes the configured flag alone; isForced() also requires the switch given to
        // initialize().
        m_forceCallback(m_force);
    }
}

void VersionUpdateModule::parseDataRetrievedFailed(const std::string& error) {
    modulecommon::logModuleLine(std::string(CONFIGURATION_CLASS) + ": " + error +
                                "; the cached configuration stays");
}
