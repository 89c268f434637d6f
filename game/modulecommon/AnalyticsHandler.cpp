/*
 * Routes the game's analytics calls to one GameAnalyticsHandler and, for the start of analytics
 * and custom events, to the host through HostBridge. The services and device identifier are stored
 * first, by setServices() or useGameServices(); initialize() then tells the host and builds the
 * handler from them. Session and event calls made while there is no handler skip the service
 * without an error, yet custom events still reach the host.
 */
#include "game/modulecommon/AnalyticsHandler.h"

#include <cmath>
#include <cstdlib>

#include "engine/bridge/HostBridge.h"
#include "engine/files/FileUtils.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ConfigurationStorageHandler.h"
#include "game/modulecommon/ModuleLog.h"

GameAnalyticsServices AnalyticsHandler::s_services;
std::string AnalyticsHandler::s_deviceIdentifier;
// Null until setupGameAnalytics() runs and again after destroyInstance(), so the forwarding
// methods test it before use.
std::unique_ptr<GameAnalyticsHandler> AnalyticsHandler::s_handler;

void AnalyticsHandler::setServices(GameAnalyticsServices services, std::string deviceIdentifier) {
    s_services = std::move(services);
    s_deviceIdentifier = std::move(deviceIdentifier);
}

void AnalyticsHandler::useGameServices(engine::HttpClient& http, engine::KeyValueStore& store) {
    GameAnalyticsServices services;
    services.http = &http;
    services.store = &store;
    services.databasePath =
        engine::FileUtils::getInstance().getWritablePath() + AnalyticsDatabase::FILE_NAME;
    // The connectivity, configuration and device entries are callbacks, so their values are looked
    // up when called rather than fixed here. The device identifier below, by contrast, is read
    // once.
    services.isInternetAvailable = [] { return CommonModuleUtils::isInternetAvailable(); };
    services.configurationValue = [](const std::string& key) {
        return ConfigurationStorageHandler::getInstance()->getValueForKey(key);
    };
    services.deviceParams = [] {
        GameAnalyticsRequestParams params;
        params.platform = CommonModuleUtils::getDevicePlatform();
        params.osVersion = CommonModuleUtils::getDeviceOSVersion();
        params.deviceModel = CommonModuleUtils::getDeviceModel();
        params.manufacturer = CommonModuleUtils::getDeviceManufacturer();
        return params;
    };
    services.log = modulecommon::logModuleLine;
    setServices(std::move(services), CommonModuleUtils::getDeviceUniqueIdentifier());
}

void AnalyticsHandler::initialize() {
    sendToHost("initializeAnalytics", {}, GAME_RECEIVER);
    setupGameAnalytics();
}

void AnalyticsHandler::setupGameAnalytics() {
    // The new handler is built before the assignment destroys an earlier one, so on a repeated
    // call both exist for a moment.
    s_handler = std::make_unique<GameAnalyticsHandler>(s_services);
    // Without an identifier the handler exists but initGA() is skipped, so a non-null
    // getGameAnalyticsHandler() does not prove that it was initialised.
    if (!s_deviceIdentifier.empty()) {
        s_handler->initGA(s_deviceIdentifier);
    }
}

void AnalyticsHandler::destroyInstance() {
    s_handler.reset();
}

// The pointer is not owned by the caller and is valid until destroyInstance() or the next
// setupGameAnalytics().
GameAnalyticsHandler* AnalyticsHandler::getGameAnalyticsHandler() {
    return s_handler.get();
}

void AnalyticsHandler::startGameAnalyticsSession() {
    if (s_handler) {
        s_handler->startSession();
    }
}

void AnalyticsHandler::endGameAnalyticsSession() {
    if (s_handler) {
        s_handler->endSession();
    }
}

void AnalyticsHandler::postBusinessEvent(const engine::ValueMap& fields) {
    if (s_handler) {
        s_handler->postEvent(GA_EVENT_BUSINESS, fields);
    }
}

void AnalyticsHandler::postErrorEvent(const std::map<std::string, std::string>& fields) {
    if (!s_handler) {
        return;
    }
    // postEvent() is given a ValueMap, so each text is wrapped in a Value; numeric-looking texts
    // stay texts.
    engine::ValueMap values;
    for (const auto& [key, text] : fields) {
        values[key] = engine::Value(text);
    }
    s_handler->postEvent(GA_EVENT_ERROR, values);
}

double AnalyticsHandler::readNumber(const std::string& text) {
    if (text.empty()) {
        return 0;
    }
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // Both conditions are needed. "12.5x" stops strtod() before the end and gives 0, and "1e999"
    // is read to the end but overflows to infinity, which also gives 0.
    if (end != text.c_str() + text.size() || !std::isfinite(number)) {
        return 0;
    }
    return number;
}

// The two receivers get different forms of the value: for "abc" the service is sent the number 0,
// while the host is sent the text "abc" unchanged.
void AnalyticsHandler::postCustomEvent(const std::string& name, const std::string& valueText) {
    if (s_handler) {
        engine::ValueMap fields;
        fields["event_id"] = engine::Value(name);
        fields["value"] = engine::Value(readNumber(valueText));
        s_handler->postEvent(GA_EVENT_DESIGN, fields);
    }
    engine::ValueMap parameters;
    parameters["eventName"] = engine::Value(name);
    parameters["eventValue"] = engine::Value(valueText);
    sendToHost("postCustomEvent", std::move(parameters), ANALYTICS_RECEIVER);
}

void AnalyticsHandler::postCustomEvent(const std::string& name,
                                       const std::map<std::string, std::string>& parameters) {
    if (s_handler) {
        engine::ValueMap fields;
        if (parameters.empty()) {
            fields["event_id"] = engine::Value(std::string());
        } else {
            // The map is sorted, so this is the smallest key and not the first one added. With
            // name "win" and {"world": "2", "level": "7"} the service gets "win:level" with value
            // 7, while the host below gets both entries.
            const auto& [key, value] = *parameters.begin();
            fields["event_id"] = engine::Value(name + ":" + key);
            fields["value"] = engine::Value(readNumber(value));
        }
        s_handler->postEvent(GA_EVENT_DESIGN, fields);
    }
    engine::ValueMap hostParameters;
    hostParameters["eventName"] = engine::Value(name);
    engine::ValueMap eventParams;
    for (const auto& [key, value] : parameters) {
        eventParams[key] = engine::Value(value);
    }
    hostParameters["eventParams"] = engine::Value(std::move(eventParams));
    sendToHost("postCustomEvent", std::move(hostParameters), ANALYTICS_RECEIVER);
}

void AnalyticsHandler::sendToHost(const std::string& method, engine::ValueMap parameters,
                                  const std::string& receiver) {
    engine::HostBridge* bridge = engine::HostBridge::getInstance();
    if (!bridge) {
        return;
    }
    // An empty map is sent as a null Value, as initialize() does. Without a bridge the message is
    // dropped.
    bridge->sendMessage(method,
                        parameters.empty() ? engine::Value() : engine::Value(std::move(parameters)),
                        receiver);
}
