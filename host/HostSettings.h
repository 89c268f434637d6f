#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The desktop host's build settings ("APP_VERSION", backend and analytics keys, store
// address, ...): a property-list dictionary of key to text, the desktop counterpart of the
// phone build's "Configurations.plist". Secrets live here, outside the packaged content.
class HostSettings {
public:
    // A missing file is not an error (a build may set nothing); an unreadable or malformed one
    // is reported in problems() and leaves the settings empty. Entries that are not texts,
    // numbers or booleans are reported and skipped.
    static HostSettings load(const std::filesystem::path& file);
    static HostSettings fromEntries(std::map<std::string, std::string> entries);

    std::optional<std::string> getValue(const std::string& key) const;
    const std::map<std::string, std::string>& getEntries() const { return m_entries; }
    const std::vector<std::string>& getProblems() const { return m_problems; }

private:
    std::map<std::string, std::string> m_entries;
    std::vector<std::string> m_problems;
};

}  // namespace host
