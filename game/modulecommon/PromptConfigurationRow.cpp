/*
 * Reads a prompt module's settings and settles on a usable value for each key. The constructor
 * picks the platform's row once; count, flag, text and version all go through read, which tries
 * that row, then the packaged file's row, then a built-in value, with fits judging the candidates
 * from both rows. The caller gets no error back, so a bad key shows only in the log.
 */
#include "game/modulecommon/PromptConfigurationRow.h"

#include <climits>
#include <cmath>

#include "engine/files/FileUtils.h"
#include "engine/value/ValueJson.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/RateUtils.h"

// m_row is chosen with the member m_platforms, as the parameter has been moved from by then; this
// relies on m_platforms being declared before m_row.
PromptConfigurationRow::PromptConfigurationRow(std::string className, std::string defaultFile,
                                               const engine::ValueMap& configuration,
                                               std::vector<std::string> platforms)
    : m_className(std::move(className)),
      m_defaultFile(std::move(defaultFile)),
      m_platforms(std::move(platforms)),
      m_row(RateUtils::selectConfigurationRow(configuration, m_platforms)) {
    if (m_row.empty()) {
        // Lets read skip the row, so a missing row is reported once here and not again for each
        // key.
        m_rowMissing = true;
        modulecommon::logModuleLine(m_className +
                                    ": no row for this platform; the packaged default is used");
    }
}

// read returns a value that passed fits or the built-in 0, so the conversion needs no check of its
// own.
int PromptConfigurationRow::count(const std::string& key) {
    return read(key, Kind::Count).asInt();
}

bool PromptConfigurationRow::flag(const std::string& key) {
    return read(key, Kind::Flag).asBool();
}

std::string PromptConfigurationRow::text(const std::string& key) {
    return read(key, Kind::Text).asString();
}

std::string PromptConfigurationRow::version(const std::string& key) {
    return read(key, Kind::Version).asString();
}

bool PromptConfigurationRow::fits(const engine::Value& value, Kind kind) {
    using Type = engine::Value::Type;
    switch (kind) {
        case Kind::Count: {
            if (value.getType() == Type::Int) {
                return value.asInt() >= 0;
            }
            if (value.getType() == Type::Float || value.getType() == Type::Double) {
                // JSON may deliver a whole number as a double: 5.0 passes, while 5.5, -1.0 and
                // values above INT_MAX, which an int could not hold, are refused.
                const double number = value.asDouble();
                return std::isfinite(number) && number >= 0 && number <= INT_MAX &&
                       std::floor(number) == number;
            }
            return false;
        }
        case Kind::Flag:
            return value.getType() == Type::Bool;
        case Kind::Text:
            return value.getType() == Type::String;
        case Kind::Version: {
            if (value.getType() != Type::String) {
                return false;
            }
            // "1", "1.10", "2.0.3": digits between dots, nothing else.
            const std::string& text = value.asString();
            // True while the current group has a digit. ".5" and "1..2" fail at a dot without one
            // before it, "1." and an empty text at the final return.
            bool digitSeen = false;
            for (char c : text) {
                if (c >= '0' && c <= '9') {
                    digitSeen = true;
                } else if (c == '.' && digitSeen) {
                    digitSeen = false;
                } else {
                    return false;
                }
            }
            return digitSeen;
        }
    }
    return false;
}

engine::Value PromptConfigurationRow::read(const std::string& key, Kind kind) {
    if (!m_rowMissing) {
        const auto found = m_row.find(key);
        if (found != m_row.end() && fits(found->second, kind)) {
            return found->second;
        }
        modulecommon::logModuleLine(m_className + ": \"" + key + "\" is " +
                                    (found == m_row.end()
                                         ? std::string("missing")
                                         : "broken: " + engine::valueToJson(found->second)) +
                                    "; the packaged default is used");
    }
    const engine::ValueMap& packaged = packagedRow();
    const auto found = packaged.find(key);
    if (found != packaged.end() && fits(found->second, kind)) {
        return found->second;
    }
    modulecommon::logModuleLine(m_className + ": the packaged default " + m_defaultFile +
                                " has no usable \"" + key + "\"; it is left empty");
    switch (kind) {
        case Kind::Count:
            return engine::Value(0);
        case Kind::Flag:
            return engine::Value(false);
        default:
            return engine::Value(std::string());
    }
}

const engine::ValueMap& PromptConfigurationRow::packagedRow() {
    if (!m_packagedRow) {
        // Set before loading, so a missing or broken file is tried and reported only once; later
        // calls get the empty row.
        m_packagedRow = engine::ValueMap{};
        auto& files = engine::FileUtils::getInstance();
        const std::string path = files.fullPathForFilename(m_defaultFile);
        std::string error;
        // An unresolved name skips the read, and the log line then has no error in brackets.
        auto map = path.empty() ? std::nullopt : files.getValueMapFromFile(path, &error);
        if (map) {
            *m_packagedRow = RateUtils::selectConfigurationRow(*map, m_platforms);
        } else {
            modulecommon::logModuleLine(m_className + ": no packaged default " + m_defaultFile +
                                        (error.empty() ? "" : " (" + error + ")"));
        }
    }
    return *m_packagedRow;
}
