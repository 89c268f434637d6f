/*
 * Sends questions about installed packages to the host and hands the answers to the waiting
 * callbacks. A check method stores its callback and sends a message; the reply comes in through
 * the bridge callbacks registered in the constructor and ends in onInstalled, onCount or onList.
 * The bridge has to exist when the singleton is first created, because registration happens only
 * there. initialize completes the services and builds the manager that supplies the games list;
 * before that the list is empty and shouldShowMoreGames is false.
 */
#include "game/modulecommon/InstallationDetectionHandler.h"

#include "engine/bridge/HostBridge.h"
#include "engine/files/FileUtils.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ConfigurationStorageHandler.h"
#include "game/modulecommon/ModuleLog.h"

InstallationDetectionHandler* InstallationDetectionHandler::s_instance = nullptr;
engine::HttpClient* InstallationDetectionHandler::s_http = nullptr;

namespace {

// Without a bridge nothing is sent, and the callback the caller has just stored stays pending.
void send(const std::string& method, engine::ValueMap parameters) {
    if (auto* bridge = engine::HostBridge::getInstance()) {
        bridge->sendMessage(method, engine::Value(std::move(parameters)),
                            InstallationDetectionHandler::RECEIVER_NAME);
    }
}

engine::ValueVector packageValues(const std::vector<std::string>& packages) {
    engine::ValueVector values;
    for (const auto& package : packages) {
        values.push_back(engine::Value(package));
    }
    return values;
}

}  // namespace

InstallationDetectionHandler* InstallationDetectionHandler::getInstance() {
    if (!s_instance) {
        s_instance = new InstallationDetectionHandler();
    }
    return s_instance;
}

// May be called with no instance, as deleting null does nothing. The next getInstance builds a new
// handler, which registers its callbacks again and has no manager until initialize runs.
void InstallationDetectionHandler::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

void InstallationDetectionHandler::setHttpClient(engine::HttpClient* http) {
    s_http = http;
}

InstallationDetectionHandler::InstallationDetectionHandler() {
    auto* bridge = engine::HostBridge::getInstance();
    if (!bridge) {
        // m_callbacksRegistered stays false here, so the destructor leaves the bridge's group
        // alone.
        return;
    }
    // The three lambdas hold a plain `this`, so the group must be removed before the handler is
    // gone; the destructor does that.
    bridge->addCallback(CALLBACK_GROUP, "isGameInstalledStatus",
                        [this](engine::Node*, const engine::Value& p) { onInstalled(p); });
    bridge->addCallback(CALLBACK_GROUP, "numberOfGameInstalledStatus",
                        [this](engine::Node*, const engine::Value& p) { onCount(p); });
    bridge->addCallback(CALLBACK_GROUP, "checkListOfGameInstalledStatus",
                        [this](engine::Node*, const engine::Value& p) { onList(p); });
    m_callbacksRegistered = true;
}

InstallationDetectionHandler::~InstallationDetectionHandler() {
    if (m_callbacksRegistered) {
        if (auto* bridge = engine::HostBridge::getInstance()) {
            bridge->removeCallbackGroup(CALLBACK_GROUP);
        }
    }
}

void InstallationDetectionHandler::initialize(InstallationDetectionManager::Services services) {
    auto& files = engine::FileUtils::getInstance();
    const std::string deviceType =
        services.deviceType.empty() ? CommonModuleUtils::getDeviceType() : services.deviceType;
    // For example, device type "HD" adds "ModuleInstallationDetectionResources/HD".
    files.addSearchPath("ModuleInstallationDetectionResources/" + deviceType);
    files.addSearchPath("ModuleInstallationDetectionResources");
    CommonModuleUtils::setupHostModule(MODULE_CLASS_PATH, "initialize", false);

    services.deviceType = deviceType;
    // A client given by the caller wins over the one from setHttpClient. If both are null the
    // manager still loads its stored list but sends no requests.
    if (!services.http) {
        services.http = s_http;
    }
    if (services.gamesAddress.empty()) {
        services.gamesAddress =
            ConfigurationStorageHandler::getInstance()->getValueForKey(GAMES_ADDRESS_KEY);
    }
    if (services.writableFolder.empty()) {
        services.writableFolder = files.getWritablePath();
    }
    InstallationDetectionHandler* handler = getInstance();
    // A second initialize replaces the manager. An old one that still has a request or a delayed
    // retry pending is kept alive by its own reference until that is over.
    handler->m_manager = engine::RefPtr<InstallationDetectionManager>::adopt(
        InstallationDetectionManager::create(services));
    handler->m_manager->init();
}

void InstallationDetectionHandler::checkIsGameInstalled(const std::string& package,
                                                        InstalledCallback callback) {
    // Stored before the message goes out, so an answer that comes during the send already finds
    // it.
    m_installedCallback = std::move(callback);
    engine::ValueMap parameters;
    parameters["packageName"] = engine::Value(package);
    send("isGameInstalled", std::move(parameters));
}

void InstallationDetectionHandler::checkNumerOfGameInstalled(
    const std::vector<std::string>& packages, CountCallback callback) {
    m_countCallback = std::move(callback);
    engine::ValueMap parameters;
    parameters["packageNames"] = engine::Value(packageValues(packages));
    send("checkNumerOfGameInstalled", std::move(parameters));
}

void InstallationDetectionHandler::checkListOfGameInstalled(
    const std::vector<std::string>& packages, ListCallback callback) {
    m_listCallback = std::move(callback);
    engine::ValueMap parameters;
    parameters["packageNames"] = engine::Value(packageValues(packages));
    send("checkListOfGameInstalled", std::move(parameters));
}

// Takes the packages from the manager's list and hands them to the instance method. An entry
// without "kGameUrlScheme" is left out: three games of which one lacks it give two packages, while
// getTotalNumberOfGame still says three. With an empty list the query is sent all the same.
void InstallationDetectionHandler::checkNumberOfGameInstalled(CountCallback callback) {
    std::vector<std::string> packages;
    for (const auto& game : getInstance()->getGamesData()) {
        const auto& fields = game.asValueMap();
        const auto scheme = fields.find("kGameUrlScheme");
        if (scheme != fields.end()) {
            packages.push_back(scheme->second.asString());
        }
    }
    getInstance()->checkNumerOfGameInstalled(packages, std::move(callback));
}

int InstallationDetectionHandler::getTotalNumberOfGame() const {
    return static_cast<int>(getGamesData().size());
}

// Returned by value, so a caller looping over the games keeps its own vector when a download
// replaces the manager's list.
engine::ValueVector InstallationDetectionHandler::getGamesData() const {
    return m_manager ? m_manager->getGamesData() : engine::ValueVector{};
}

bool InstallationDetectionHandler::shouldShowMoreGames() const {
    return m_manager && m_manager->shouldShowMoreGames();
}

void InstallationDetectionHandler::onInstalled(const engine::Value& parameters) {
    const auto& fields = parameters.asValueMap();
    const auto installed = fields.find("isInstalled");
    const auto package = fields.find("packageName");
    // The missing field is only logged and the method goes on, so the waiting caller gets its
    // answer. With just "packageName" set to "a.b" the callback receives false and "a.b".
    if (installed == fields.end() || package == fields.end()) {
        modulecommon::logModuleLine(
            "isGameInstalledStatus without \"isInstalled\" or \"packageName\"; taken as not "
            "installed");
    }
    // Moved out and cleared before the call, because the callback may start a new query of this
    // kind, whose own callback must not be wiped afterwards. The explicit null is needed since a
    // moved-from std::function is left in an unspecified state. A second answer to the same query
    // then finds nothing to call.
    auto callback = std::move(m_installedCallback);
    m_installedCallback = nullptr;
    if (callback) {
        callback(installed != fields.end() && installed->second.asBool(),
                 package == fields.end() ? std::string() : package->second.asString());
    }
}

void InstallationDetectionHandler::onCount(const engine::Value& parameters) {
    const auto& fields = parameters.asValueMap();
    const auto count = fields.find("numberOfGamesInstalled");
    if (count == fields.end()) {
        modulecommon::logModuleLine(
            "numberOfGameInstalledStatus without \"numberOfGamesInstalled\"; taken as 0");
    }
    // Same order as in onInstalled: the slot is free before the callback runs, so it can ask again
    // from inside.
    auto callback = std::move(m_countCallback);
    m_countCallback = nullptr;
    if (callback) {
        callback(count == fields.end() ? 0 : count->second.asInt());
    }
}

// The package names are themselves the keys of this answer, so there is no fixed field to look
// for. The receiver entry travels in the same map and has to be skipped, or it would show up as a
// package. An answer holding "a.b" true, "c.d" false and the receiver gives a map of two; an
// answer without packages gives an empty map, which still reaches the callback.
void InstallationDetectionHandler::onList(const engine::Value& parameters) {
    std::map<std::string, bool> installed;
    for (const auto& [package, value] : parameters.asValueMap()) {
        if (package != engine::HOST_RECEIVER_PARAMETER) {
            installed[package] = value.asBool();
        }
    }
    auto callback = std::move(m_listCallback);
    m_listCallback = nullptr;
    if (callback) {
        callback(installed);
    }
}
