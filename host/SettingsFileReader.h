#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/value/Value.h"

namespace host {

struct SettingsFileRead {
    bool exists = false;
    std::optional<engine::Value> value;  // nothing when the file is missing or malformed
    std::string error;                   // names the file; set when it exists but is unusable
};

// Reads a property list (XML or binary) as an engine value.
SettingsFileRead readSettingsFile(const std::filesystem::path& file);

}  // namespace host
