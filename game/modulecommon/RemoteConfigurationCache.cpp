/*
 * Reads and writes the property lists that hold backend configuration. Loading tries the cached
 * file first and falls back to the packaged one, while storing touches only the cached path. Both
 * directions apply the same check for a "results" list, so an answer that would be refused on
 * loading is never written.
 */
#include "game/modulecommon/RemoteConfigurationCache.h"

#include "engine/files/FileUtils.h"
#include "game/modulecommon/ModuleLog.h"

namespace modulecommon {
namespace {

// `fallback` says what the module goes on with when the file is refused.
std::optional<RemoteConfiguration> readConfigurationFile(const std::string& path,
                                                         const std::string& fallback) {
    auto& files = engine::FileUtils::getInstance();
    std::string error;
    auto map = files.getValueMapFromFile(path, &error);
    if (!map) {
        logModuleLine("remote configuration: " + error + "; " + fallback);
        return std::nullopt;
    }
    // The check gets a copy of the map, which leaves the original intact to be moved into the
    // result below.
    if (!isConfigurationAnswer(engine::Value(*map))) {
        logModuleLine("remote configuration: " + path + ": results: missing or not a list; " +
                      fallback);
        return std::nullopt;
    }
    return RemoteConfiguration{std::move(*map), files.fullPathForFilename(path)};
}

}  // namespace

std::string cachedConfigurationPath(const std::string& relativePath) {
    return engine::FileUtils::getInstance().getWritablePath() + relativePath;
}

// Only the outer shape is checked: an empty "results" list passes, and the rows may be of any
// type, so readers must check each row themselves.
bool isConfigurationAnswer(const engine::Value& answer) {
    if (answer.getType() != engine::Value::Type::Map) {
        return false;
    }
    const auto& map = answer.asValueMap();
    const auto results = map.find("results");
    return results != map.end() && results->second.getType() == engine::Value::Type::Vector;
}

std::optional<RemoteConfiguration> loadRemoteConfiguration(const std::string& relativePath,
                                                           const std::string& defaultFileName) {
    auto& files = engine::FileUtils::getInstance();
    const std::string cached = cachedConfigurationPath(relativePath);
    // A missing cache is normal, as on a first start, and is passed over without a log line; only
    // a file that exists but can't be used is reported.
    if (files.isFileExist(cached)) {
        if (auto configuration = readConfigurationFile(cached, "using the packaged default")) {
            return configuration;
        }
    }
    const std::string packaged = files.fullPathForFilename(defaultFileName);
    // An empty path means the search paths hold no such file, so there is nothing to read or
    // report.
    if (packaged.empty()) {
        return std::nullopt;
    }
    // The packaged default itself is damaged: the module has only its built-in values left.
    return readConfigurationFile(packaged, "the module keeps its built-in values");
}

bool storeRemoteConfiguration(const std::string& relativePath, const engine::Value& answer) {
    const std::string path = cachedConfigurationPath(relativePath);
    if (!isConfigurationAnswer(answer)) {
        logModuleLine("remote configuration: answer for " + path + " is " + answer.describe() +
                      " without a \"results\" list; the stored configuration stays");
        return false;
    }
    auto& files = engine::FileUtils::getInstance();
    const auto slash = path.rfind('/');
    std::string error;
    // The folder is everything up to and including the last slash: for
    // "ModuleLevelConfig/LevelsConfig.plist" it is the writable path plus "ModuleLevelConfig/". It
    // has to exist before the file can be written.
    if (slash != std::string::npos && !files.createDirectory(path.substr(0, slash + 1), &error)) {
        logModuleLine("remote configuration: " + error);
        return false;
    }
    if (!files.writeValueMapToFile(answer.asValueMap(), path, engine::PropertyListFormat::Xml,
                                   &error)) {
        logModuleLine("remote configuration: " + error);
        return false;
    }
    return true;
}

}  // namespace modulecommon
