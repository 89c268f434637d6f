#pragma once

#include <string>
#include <vector>

// A dotted version ("1.2.3") and its numeric components; a component that is not a number
// reads as 0.
class VersionManager {
public:
    explicit VersionManager(const std::string& version);

    const std::string& getVersion() const { return m_version; }
    const std::vector<int>& getComponents() const { return m_components; }

    // True when `other` is not newer than this version. Missing components count as 0, so
    // "1.2" and "1.2.0" are the same version.
    bool isCompatible(const VersionManager& other) const;

private:
    std::string m_version;
    std::vector<int> m_components;
};
