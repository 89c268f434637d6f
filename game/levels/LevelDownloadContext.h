#pragma once

#include <chrono>
#include <string>

namespace engine {
class HttpClient;
class KeyValueStore;
}  // namespace engine

// What the level downloaders need from the catalogue: the transport, the store of bundle
// versions and button stamps, where level folders live and the device's resolution class.
struct LevelDownloadContext {
    engine::HttpClient* httpClient = nullptr;
    engine::KeyValueStore* store = nullptr;
    std::string moduleFolder;  // writable folder + "ModuleLevelConfig/"
    std::string deviceType;    // "HDR", "HD" or "SD"
    // Zero takes the HTTP client's own time-out.
    std::chrono::milliseconds downloadTimeout{0};
};

namespace LevelDownloadKeys {
inline std::string bundleVersionKey(int level) {
    return "LEVEL_BUNDLE_VERSION_" + std::to_string(level);
}
inline std::string buttonStampKey(int level) {
    return "Level_Button_Graphics_" + std::to_string(level);
}
}  // namespace LevelDownloadKeys
