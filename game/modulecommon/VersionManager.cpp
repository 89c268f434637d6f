/*
 * Splits a dotted version into whole numbers once, at construction, and compares two such lists
 * from the left, where the first differing component decides.
 */
#include "game/modulecommon/VersionManager.h"

#include <algorithm>
#include <charconv>

VersionManager::VersionManager(const std::string& version) : m_version(version) {
    std::size_t start = 0;
    // The inclusive bound gives an empty text, or one ending in a dot, a last component of 0: "1."
    // becomes {1, 0}.
    while (start <= version.size()) {
        const std::size_t dot = std::min(version.find('.', start), version.size());
        int component = 0;
        const char* first = version.data() + start;
        const char* last = version.data() + dot;
        if (std::from_chars(first, last, component).ec != std::errc()) {
            component = 0;
        }
        // from_chars accepts a minus sign, so "-3" is raised to 0 here.
        m_components.push_back(std::max(component, 0));
        start = dot + 1;
    }
}

bool VersionManager::isCompatible(const VersionManager& other) const {
    const auto& mine = m_components;
    const auto& theirs = other.m_components;
    const std::size_t length = std::max(mine.size(), theirs.size());
    for (std::size_t i = 0; i < length; ++i) {
        const int a = i < mine.size() ? mine[i] : 0;
        const int b = i < theirs.size() ? theirs[i] : 0;
        if (b < a) {
            return true;
        }
        if (b > a) {
            return false;
        }
    }
    return true;
}
