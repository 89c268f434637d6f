/*
 * Reads JSON configuration through RapidJSON and gathers problems in a ConfigReport instead of
 * stopping at the first. parseDocument fills the document; a JsonNode then pairs a pointer to a
 * value with its path, and stepping down with [] or at() makes a new node, null where nothing is
 * found. The require readers return the value or file an error at that path, while the Or readers
 * fall back on a default. Nodes hold bare pointers into the document and to the report, so both
 * must outlive them.
 */
#include "engine/json/ConfigReader.h"

#include <climits>

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace engine::json {

std::string ConfigError::toString() const {
    std::string text = file;
    if (!path.empty()) {
        text += ": " + path;
    }
    return text + ": " + message;
}

namespace {
// Compares path and message only, since a report gives its entries the same file name. Errors and
// warnings are separate lists, so the same text may appear once in each.
void addOnce(std::vector<ConfigError>& list, ConfigError error) {
    for (const auto& existing : list) {
        if (existing.path == error.path && existing.message == error.message) {
            return;
        }
    }
    list.push_back(std::move(error));
}
}  // namespace

void ConfigReport::add(const std::string& path, const std::string& message) {
    addOnce(m_errors, {m_file, path, message});
}

void ConfigReport::warn(const std::string& path, const std::string& message) {
    addOnce(m_warnings, {m_file, path, message});
}

std::string ConfigReport::toString() const {
    std::string text;
    for (const auto& error : m_errors) {
        text += error.toString();
        text += '\n';
    }
    for (const auto& warning : m_warnings) {
        text += "warning: " + warning.toString();
        text += '\n';
    }
    return text;
}

namespace {

// A zero outside the strings written with an exponent ("0e60") or with 16 or more digits: the
// numbers RapidJSON's full-precision path cannot take.
bool holdsLongZeroNumber(const std::string& text) {
    const std::size_t size = text.size();
    // The totals are carried across calls, so the digits before and after the decimal point count
    // as one number.
    auto digitsFrom = [&](std::size_t& i, std::size_t& zeros, bool& nonZero) {
        for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (text[i] == '0') {
                ++zeros;
            } else {
                nonZero = true;
            }
        }
    };
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            continue;
        }
        // One number as the reader takes it: -? digits (. digits)? ([eE] [+-]? digits)?
        std::size_t at = c == '-' ? i + 1 : i;
        std::size_t zeros = 0;
        bool nonZero = false;
        digitsFrom(at, zeros, nonZero);
        if (at < size && text[at] == '.') {
            ++at;
            digitsFrom(at, zeros, nonZero);
        }
        const bool exponent = at < size && (text[at] == 'e' || text[at] == 'E');
        // "0e60" qualifies by its exponent and "0.000000000000000" by its 16 zeros; "0.0" is too
        // short and "0.5e3" has a nonzero digit.
        if (!nonZero && zeros > 0 && (exponent || zeros >= 16)) {
            return true;
        }
        // The exponent's own digits are then scanned as if they were another number. A run of 16
        // zeros there merely selects the ordinary precision.
        i = at > i ? at - 1 : i;  // the character after the number is looked at next
    }
    return false;
}

}  // namespace

void parseIterativeFullPrecision(const std::string& text, rapidjson::Document& document) {
    if (holdsLongZeroNumber(text)) {
        // The flags are template arguments, so the choice needs two separate calls, and it holds
        // for the whole text.
        document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    } else {
        document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag>(
            text.c_str(), text.size());
    }
}

bool parseDocument(const std::string& text, rapidjson::Document& document, ConfigReport& report) {
    // Iterative parsing gives the same document without recursion, so a hostile, deeply
    // nested file cannot exhaust the stack. Full precision: every number reads as the double
    // nearest its text, so weights scaled alike keep their exact ratios.
    parseIterativeFullPrecision(text, document);
    if (!document.HasParseError()) {
        return true;
    }
    // The path is empty because a syntax error belongs to the text as a whole, with no node to
    // name.
    report.add("", "invalid JSON at byte " + std::to_string(document.GetErrorOffset()) + ": " +
                       rapidjson::GetParseError_En(document.GetParseError()));
    return false;
}

namespace {

constexpr std::size_t kDescribeLimit = 60;

void describeInto(const rapidjson::Value& value, std::string& out, int depth) {
    // The limit is tested between pieces, not within them, so the text can overshoot; describe
    // makes the final cut.
    if (out.size() > kDescribeLimit) {
        return;
    }
    if (value.IsArray() || value.IsObject()) {
        const bool isArray = value.IsArray();
        out += isArray ? '[' : '{';
        // Nested containers are cut short: messages stay readable and hostile nesting
        // cannot recurse deeply.
        if (depth >= 3 && (isArray ? !value.Empty() : value.MemberCount() != 0)) {
            // [[[[1]]]] comes out as [[[[...]]]], while an empty container at that depth is still
            // shown as [] or {}.
            out += "...";
        } else if (isArray) {
            for (rapidjson::SizeType i = 0; i < value.Size() && out.size() <= kDescribeLimit; ++i) {
                out += i == 0 ? "" : ",";
                describeInto(value[i], out, depth + 1);
            }
        } else {
            bool first = true;
            for (const auto& member : value.GetObject()) {
                if (out.size() > kDescribeLimit) {
                    break;
                }
                out += first ? "" : ",";
                first = false;
                describeInto(member.name, out, depth + 1);
                out += ':';
                describeInto(member.value, out, depth + 1);
            }
        }
        out += isArray ? ']' : '}';
        return;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);  // a scalar: no recursion
    out.append(buffer.GetString(), buffer.GetSize());
}

}  // namespace

std::string describe(const rapidjson::Value& value) {
    std::string text;
    describeInto(value, text, 0);
    if (text.size() > kDescribeLimit) {
        // A cut text is 60 bytes plus the dots, 63 in all.
        text = text.substr(0, kDescribeLimit) + "...";
    }
    return text;
}

JsonNode JsonNode::operator[](const char* key) const {
    // The path grows even when nothing is found, so node["a"]["b"] without an "a" can still report
    // "a.b". A parent that is not an object also gives an absent child; call requireObject on the
    // parent to have the parent itself reported.
    std::string childPath = m_path.empty() ? std::string(key) : m_path + "." + key;
    const rapidjson::Value* child = nullptr;
    if (m_value && m_value->IsObject()) {
        auto member = m_value->FindMember(key);
        if (member != m_value->MemberEnd()) {
            child = &member->value;
        }
    }
    return JsonNode(child, std::move(childPath), *m_report);
}

JsonNode JsonNode::at(rapidjson::SizeType index) const {
    const rapidjson::Value* child = nullptr;
    // An index past the end gives an absent node, not an assertion inside RapidJSON.
    if (m_value && m_value->IsArray() && index < m_value->Size()) {
        child = &(*m_value)[index];
    }
    return JsonNode(child, m_path + "[" + std::to_string(index) + "]", *m_report);
}

rapidjson::SizeType JsonNode::size() const {
    if (isArray()) {
        return m_value->Size();
    }
    if (isObject()) {
        return m_value->MemberCount();
    }
    // Absent nodes and scalars count as empty, so a loop up to size() does not run for them.
    return 0;
}

std::vector<std::string> JsonNode::keys() const {
    std::vector<std::string> names;
    if (isObject()) {
        for (const auto& member : m_value->GetObject()) {
            names.emplace_back(member.name.GetString(), member.name.GetStringLength());
        }
    }
    return names;
}

void JsonNode::reportMissingOrWrongType(const char* expected) const {
    if (m_value == nullptr) {
        // Takes the part after the last dot: "Tiles[3].Algorithm" asks for "Algorithm". A path
        // without a dot is used whole.
        const auto dot = m_path.find_last_of('.');
        const std::string key = dot == std::string::npos ? m_path : m_path.substr(dot + 1);
        error(std::string("required key is missing; add \"") + key + "\" with " + expected);
    } else {
        error(std::string("expected ") + expected + ", found " + describe(*m_value));
    }
}

std::optional<int> JsonNode::requireInt() const {
    // IsInt accepts only integers that fit in 32 bits: 3.0 and 3000000000 are both reported as
    // wrong.
    if (m_value && m_value->IsInt()) {
        return m_value->GetInt();
    }
    reportMissingOrWrongType("an integer");
    return std::nullopt;
}

std::optional<double> JsonNode::requireNumber() const {
    // Integers pass as well and are converted to double.
    if (m_value && m_value->IsNumber()) {
        return m_value->GetDouble();
    }
    reportMissingOrWrongType("a number");
    return std::nullopt;
}

std::optional<bool> JsonNode::requireBool() const {
    if (m_value && m_value->IsBool()) {
        return m_value->GetBool();
    }
    reportMissingOrWrongType("true or false");
    return std::nullopt;
}

std::optional<std::string> JsonNode::requireString() const {
    if (m_value && m_value->IsString()) {
        return std::string(m_value->GetString(), m_value->GetStringLength());
    }
    reportMissingOrWrongType("a string");
    return std::nullopt;
}

bool JsonNode::requireObject() const {
    if (isObject()) {
        return true;
    }
    reportMissingOrWrongType("an object");
    return false;
}

bool JsonNode::requireArray() const {
    if (isArray()) {
        return true;
    }
    reportMissingOrWrongType("an array");
    return false;
}

int JsonNode::intOr(int fallback) const {
    // Absence is tested first because requireInt would report it as an error. A JSON null counts
    // as present, so it is reported before the fallback is returned; boolOr and stringOr work the
    // same way.
    return m_value ? requireInt().value_or(fallback) : fallback;
}

bool JsonNode::boolOr(bool fallback) const {
    return m_value ? requireBool().value_or(fallback) : fallback;
}

std::string JsonNode::stringOr(const std::string& fallback) const {
    return m_value ? requireString().value_or(fallback) : fallback;
}

std::optional<std::vector<int>> JsonNode::requireIntArray() const {
    if (!requireArray()) {
        return std::nullopt;
    }
    std::vector<int> values;
    bool allInts = true;
    for (rapidjson::SizeType i = 0; i < size(); ++i) {
        if (auto v = at(i).requireInt()) {
            values.push_back(*v);
        } else {
            // Carries on so that each wrong element gets its own error: [1, "a", 2.5] reports [1]
            // and [2], then returns nothing. An empty array succeeds with an empty vector.
            allInts = false;
        }
    }
    if (!allInts) {
        return std::nullopt;
    }
    return values;
}

}  // namespace engine::json
