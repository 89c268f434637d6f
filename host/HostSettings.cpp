/*
 * Turns a settings file into a flat map from key to text and answers lookups from it. load passes
 * through a series of checks, from the file as a whole down to its single entries, and records
 * what it rejects as problems in the returned object. One bad entry does not cost the others.
 */
#include "host/HostSettings.h"

#include "host/SettingsFileReader.h"

namespace host {

HostSettings HostSettings::load(const std::filesystem::path& file) {
    HostSettings settings;
    const SettingsFileRead read = readSettingsFile(file);
    if (!read.exists) {
        return settings;
    }
    if (!read.value) {
        settings.m_problems.push_back(read.error);
        return settings;
    }
    if (read.value->getType() != engine::Value::Type::Map) {
        settings.m_problems.push_back(
            file.string() + ": expected a dictionary of settings, found " + read.value->describe());
        return settings;
    }
    for (const auto& [key, value] : read.value->asValueMap()) {
        // Scalars are stored in their text form, so getValue has a single result type whatever
        // type the file used.
        switch (value.getType()) {
            case engine::Value::Type::String:
            case engine::Value::Type::Bool:
            case engine::Value::Type::Int:
            case engine::Value::Type::Float:
            case engine::Value::Type::Double:
                settings.m_entries[key] = value.asString();
                break;
            default:
                settings.m_problems.push_back(file.string() + ": " + key +
                                              ": a setting must be a text, number or boolean, "
                                              "not " +
                                              value.describe() + "; skipped");
                break;
        }
    }
    return settings;
}

// Takes the entries as they are, without checks, so the problem list stays empty.
HostSettings HostSettings::fromEntries(std::map<std::string, std::string> entries) {
    HostSettings settings;
    settings.m_entries = std::move(entries);
    return settings;
}

// An absent key gives nullopt, which differs from a key stored with an empty text.
std::optional<std::string> HostSettings::getValue(const std::string& key) const {
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace host
