#pragma once

#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace engine::json {

// One problem in a configuration file: where it is (file and JSON path) and what to do.
struct ConfigError {
    std::string file;
    std::string path;  // e.g. Tiles[3].Algorithm; empty for the whole document
    std::string message;

    std::string toString() const;  // "file: path: message"
};

// Collects every error of one file, so a designer sees them all in one run.
class ConfigReport {
public:
    explicit ConfigReport(std::string file) : m_file(std::move(file)) {}

    // Identical errors (the same path and message) are kept once: per-mode readers revisit
    // the same member for every mode.
    void add(const std::string& path, const std::string& message);
    // Warnings do not refuse the file: things a designer most likely did not mean.
    void warn(const std::string& path, const std::string& message);
    bool ok() const { return m_errors.empty(); }
    const std::vector<ConfigError>& errors() const { return m_errors; }
    const std::vector<ConfigError>& warnings() const { return m_warnings; }
    const std::string& file() const { return m_file; }
    std::string toString() const;  // one error per line, then "warning: " lines

private:
    std::string m_file;
    std::vector<ConfigError> m_errors;
    std::vector<ConfigError> m_warnings;
};

// Parses `text`; a syntax error is reported with its byte offset and RapidJSON's reason.
bool parseDocument(const std::string& text, rapidjson::Document& document, ConfigReport& report);

// Parses `text` iteratively (no recursion, whatever the nesting) and at full precision (every
// number the double nearest its text), except for a text holding a zero written with an
// exponent or very many digits ("0e60", "0.000000000000000000000"): RapidJSON's full-precision
// path misbehaves on those (undefined behaviour), so such a text is read at the ordinary
// precision, where they are 0.
void parseIterativeFullPrecision(const std::string& text, rapidjson::Document& document);

// Compact JSON text of a value for messages, cut to a readable length.
std::string describe(const rapidjson::Value& value);

// A position in a document: the value there (null when absent) and its JSON path.
// Readers report type errors and missing required keys to the report and return nothing.
class JsonNode {
public:
    JsonNode(const rapidjson::Value* value, std::string path, ConfigReport& report)
        : m_value(value), m_path(std::move(path)), m_report(&report) {}

    static JsonNode root(const rapidjson::Value& value, ConfigReport& report) {
        return JsonNode(&value, "", report);
    }

    JsonNode operator[](const char* key) const;
    JsonNode operator[](const std::string& key) const { return (*this)[key.c_str()]; }
    JsonNode at(rapidjson::SizeType index) const;

    bool exists() const { return m_value != nullptr; }
    bool isObject() const { return m_value && m_value->IsObject(); }
    bool isArray() const { return m_value && m_value->IsArray(); }
    const rapidjson::Value* value() const { return m_value; }
    const std::string& path() const { return m_path; }
    ConfigReport& report() const { return *m_report; }
    rapidjson::SizeType size() const;  // elements of an array, members of an object

    // Member names of an object, in file order.
    std::vector<std::string> keys() const;

    // Required readers: a missing value or one of the wrong type is an error.
    std::optional<int> requireInt() const;
    std::optional<double> requireNumber() const;
    std::optional<bool> requireBool() const;
    std::optional<std::string> requireString() const;
    bool requireObject() const;
    bool requireArray() const;

    // Optional readers: absent gives the default; present but of the wrong type is an error.
    int intOr(int fallback) const;
    bool boolOr(bool fallback) const;
    std::string stringOr(const std::string& fallback) const;

    // An array of integers; each wrong element is reported.
    std::optional<std::vector<int>> requireIntArray() const;

    void error(const std::string& message) const { m_report->add(m_path, message); }

private:
    void reportMissingOrWrongType(const char* expected) const;

    const rapidjson::Value* m_value;
    std::string m_path;
    ConfigReport* m_report;
};

}  // namespace engine::json
