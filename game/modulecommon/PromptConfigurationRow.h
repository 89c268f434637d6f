#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/value/Value.h"

// The configuration row of one prompt module (rate, share, version update), read key by key
// with the kind each key must have. A key that is missing or of the wrong kind (a count that is
// not a whole number from 0, a flag that is not a boolean, a text that is not a text, a version
// that is not numbers joined by dots) is reported with the class, the key and the value, and
// the packaged default file's row for the same platform gives the value instead; when that one
// is broken too, the built-in 0, false or empty text.
class PromptConfigurationRow {
public:
    // `configuration` is the class ({"results": [rows]}) as cached or answered; the row is chosen
    // as RateUtils::selectConfigurationRow does. `defaultFile` is the packaged default's name.
    PromptConfigurationRow(std::string className, std::string defaultFile,
                           const engine::ValueMap& configuration,
                           std::vector<std::string> platforms);

    int count(const std::string& key);
    bool flag(const std::string& key);
    std::string text(const std::string& key);
    std::string version(const std::string& key);

private:
    enum class Kind { Count, Flag, Text, Version };
    engine::Value read(const std::string& key, Kind kind);
    static bool fits(const engine::Value& value, Kind kind);
    const engine::ValueMap& packagedRow();

    std::string m_className;
    std::string m_defaultFile;
    std::vector<std::string> m_platforms;
    engine::ValueMap m_row;
    bool m_rowMissing = false;
    std::optional<engine::ValueMap> m_packagedRow;
};
