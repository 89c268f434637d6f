#pragma once

#include <string>

// Kinds of analytics events; the numbers are fixed, the texts are the service's categories.
enum gaEventType {
    GA_EVENT_USER = 0,
    GA_EVENT_SESSION_END = 1,
    GA_EVENT_BUSINESS = 2,
    GA_EVENT_PROGRESSION = 3,
    GA_EVENT_RESOURCE = 4,
    GA_EVENT_DESIGN = 5,
    GA_EVENT_TROUBLESHOOTING = 6,
    GA_EVENT_ERROR = 7,
};

// "user", "session_end", ...; empty for a number outside the list.
const char* gaEventCategory(gaEventType type);

// What every event and the init request say about the device and the session.
struct GameAnalyticsRequestParams {
    std::string platform = "android";
    int apiVersion = 2;
    std::string sdkVersion = "rest api v2";
    std::string osVersion;
    std::string deviceModel;
    std::string manufacturer;
    int sessionNumber = 1;
};

// Where events go and how they are signed, from the build configuration. The secret key signs
// requests and must never be written anywhere else.
struct GameAnalyticsSettings {
    std::string baseUrl;  // ends in "/", e.g. "https://api.gameanalytics.com/v2/"
    std::string gameKey;
    std::string secretKey;
};
