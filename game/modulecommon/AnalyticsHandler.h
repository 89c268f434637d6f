#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/value/Value.h"
#include "game/modulecommon/GameAnalyticsHandler.h"

// What the rest of the game calls for analytics: sessions follow the application between
// foreground and background, and the game's business, error and custom events go to the
// GameAnalytics service; custom events are also handed to the host's own analytics.
class AnalyticsHandler {
public:
    static constexpr const char* GAME_RECEIVER = "ndk-receiver-game";
    static constexpr const char* ANALYTICS_RECEIVER = "ndk-receiver-analytics-module";

    // The running game's services (HTTP client, store, clock, configuration, device); set by
    // the composition root before initialize(). `deviceIdentifier` is the user id; without one
    // the handler is made but never initialised.
    static void setServices(GameAnalyticsServices services, std::string deviceIdentifier);
    // The running game's own: build settings from ConfigurationStorageHandler, device details
    // and the connectivity probe from CommonModuleUtils, the module log, the database in the
    // writable folder. `http` and `store` must outlive the handler.
    static void useGameServices(engine::HttpClient& http, engine::KeyValueStore& store);

    // Tells the host analytics start, then sets up the service handler.
    static void initialize();
    static void setupGameAnalytics();
    static void destroyInstance();
    static GameAnalyticsHandler* getGameAnalyticsHandler();

    static void startGameAnalyticsSession();
    static void endGameAnalyticsSession();

    static void postBusinessEvent(const engine::ValueMap& fields);
    static void postErrorEvent(const std::map<std::string, std::string>& fields);
    // A design event: "event_id" = name, "value" = the text read as a number (0 when it is not
    // one).
    static void postCustomEvent(const std::string& name, const std::string& valueText);
    // A design event: "event_id" = name + ":" + the first key, "value" = that key's value read
    // as a number; with no entries an empty "event_id" and no "value".
    static void postCustomEvent(const std::string& name,
                                const std::map<std::string, std::string>& parameters);

    // "12.5" is 12.5; anything that is not wholly a finite number is 0.
    static double readNumber(const std::string& text);

private:
    static void sendToHost(const std::string& method, engine::ValueMap parameters,
                           const std::string& receiver);

    static GameAnalyticsServices s_services;
    static std::string s_deviceIdentifier;
    static std::unique_ptr<GameAnalyticsHandler> s_handler;
};
