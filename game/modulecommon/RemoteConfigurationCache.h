#pragma once

#include <optional>
#include <string>

#include "engine/value/Value.h"

// The last backend answer for a configuration class, kept as a property list in the writable
// folder, with the application's packaged default of the same name as the fallback. A module
// loads it at start, asks the backend, and stores a good answer for the next start.
namespace modulecommon {

struct RemoteConfiguration {
    engine::ValueMap configuration;  // {"results": [rows...]}
    std::string source;              // the file it came from
};

// The writable path of a cached class file: writable folder + `relativePath`
// ("ConsecutiveDayBonus.plist", "ModuleLevelConfig/LevelsConfig.plist").
std::string cachedConfigurationPath(const std::string& relativePath);

// The cached file when it exists and reads as a configuration, else `defaultFileName` through
// the search paths (the packaged default). A damaged cached file is reported once and the
// default is used. Nothing when neither can be read.
std::optional<RemoteConfiguration> loadRemoteConfiguration(const std::string& relativePath,
                                                           const std::string& defaultFileName);

// True when `answer` is a map whose "results" is a list: the only shape worth keeping.
bool isConfigurationAnswer(const engine::Value& answer);

// Replaces the cached file with `answer` atomically (the previous file stays until the new one
// is complete). An answer without a "results" list is refused and reported, so a broken answer
// never replaces a good cache. Creates the folder of the file when missing.
bool storeRemoteConfiguration(const std::string& relativePath, const engine::Value& answer);

}  // namespace modulecommon
