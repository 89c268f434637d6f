/*
 * Holds one value of a changeable type and converts it on request. Scalar reads never fail: text
 * that is not a number, nulls and containers give a zero, false or empty result. Text reaches
 * numbers through parseNumber, and conversions to int go through clampToInt unless the text is
 * already a plain int. Container access depends on constness: const reads leave the value alone,
 * while the non-const forms turn it into the requested container.
 */
#include "engine/value/Value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

const Value Value::Null;

namespace {

// Returned by reference from the const container accessors when the value holds something else, so
// they must outlive every caller's use.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

int clampToInt(double v) {
    // NaN fails both range checks below, and casting it to int is undefined.
    if (std::isnan(v)) {
        return 0;
    }
    // Limits are handled before the cast because an out-of-range cast is undefined. In range, the
    // fraction is cut towards zero: -2.7 gives -2.
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(v);
}

// Parses the whole text (surrounding blanks allowed) as a number; 0 when it is not one.
double parseNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    // strtod leaves the end at the start when it could read no number at all.
    if (end == begin) {
        return 0.0;
    }
    // strtod skips leading blanks itself but not trailing ones. "12 " is 12, while "12px" stops at
    // the p and gives 0.
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') {
        ++end;
    }
    return *end == '\0' ? v : 0.0;
}

// Writes the fewest digits that read back as the same T. Keeping float as its own type matters:
// 0.1f gives "0.1", but widened to double first it would give "0.10000000149011612".
template <typename T>
std::string shortestText(T v) {
    if (std::isnan(v)) {
        return "nan";
    }
    if (std::isinf(v)) {
        return v > 0 ? "inf" : "-inf";
    }
    char buffer[64];
    // The shortest form of a double fits well within 64 characters, so the result's error code
    // needs no check.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), v);
    return std::string(buffer, result.ptr);
}

}  // namespace

Value::Value(const Value& other) = default;
Value::Value(Value&& other) noexcept = default;
Value& Value::operator=(const Value& other) = default;
Value& Value::operator=(Value&& other) noexcept = default;
Value::~Value() = default;

bool Value::isNumber() const {
    Type t = getType();
    return t == Type::Int || t == Type::Float || t == Type::Double;
}

// Text is true for the listed spellings or a non-zero number, so "0.5" is true while "0", "no" and
// "tRUE" are false. Nulls and containers are false, even a container with elements.
bool Value::asBool() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<bool>(m_data);
        case Type::Int:
            return std::get<int>(m_data) != 0;
        case Type::Float:
            return std::get<float>(m_data) != 0.0f;
        case Type::Double:
            return std::get<double>(m_data) != 0.0;
        case Type::String: {
            const std::string& s = std::get<std::string>(m_data);
            return s == "true" || s == "yes" || s == "TRUE" || s == "YES" || s == "True" ||
                   parseNumber(s) != 0.0;
        }
        default:
            return false;
    }
}

int Value::asInt() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<bool>(m_data) ? 1 : 0;
        case Type::Int:
            return std::get<int>(m_data);
        case Type::Float:
            return clampToInt(std::get<float>(m_data));
        case Type::Double:
            return clampToInt(std::get<double>(m_data));
        case Type::String: {
            const std::string& s = std::get<std::string>(m_data);
            int v = 0;
            // Must consume the whole text to count. "3.9", " 7" and "0x10" fail here and go
            // through parseNumber, giving 3, 7 and 16; "99999999999" overflows here and is then
            // clamped to the largest int.
            auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            if (ec == std::errc() && ptr == s.data() + s.size()) {
                return v;  // exact for every int, unlike a trip through double
            }
            return clampToInt(parseNumber(s));
        }
        default:
            return 0;
    }
}

// A stored float is returned untouched; other types pass through double and are rounded to float,
// so the int 16777217 becomes 16777216.
float Value::asFloat() const {
    if (getType() == Type::Float) {
        return std::get<float>(m_data);
    }
    return static_cast<float>(asDouble());
}

double Value::asDouble() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<bool>(m_data) ? 1.0 : 0.0;
        case Type::Int:
            return std::get<int>(m_data);
        case Type::Float:
            return std::get<float>(m_data);
        case Type::Double:
            return std::get<double>(m_data);
        case Type::String:
            return parseNumber(std::get<std::string>(m_data));
        default:
            return 0.0;
    }
}

// Nulls and containers give empty text, which cannot be told apart from an empty string; describe
// names the type as well.
std::string Value::asString() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<bool>(m_data) ? "true" : "false";
        case Type::Int:
            return std::to_string(std::get<int>(m_data));
        case Type::Float:
            return shortestText(std::get<float>(m_data));
        case Type::Double:
            return shortestText(std::get<double>(m_data));
        case Type::String:
            return std::get<std::string>(m_data);
        default:
            return "";
    }
}

// Never changes the value: another type yields the shared empty vector. The reference into a held
// vector lasts only as long as this value keeps it.
const ValueVector& Value::asValueVector() const {
    if (const auto* v = std::get_if<ValueVector>(&m_data)) {
        return *v;
    }
    return kEmptyVector;
}

const ValueMap& Value::asValueMap() const {
    if (const auto* m = std::get_if<ValueMap>(&m_data)) {
        return *m;
    }
    return kEmptyMap;
}

// Writing access: any other content is discarded and replaced by an empty vector, so a null can be
// filled directly. Reading through a non-const Value picks this overload too, and would wipe a
// stored string; use a const reference to look without changing.
ValueVector& Value::asValueVector() {
    if (!std::holds_alternative<ValueVector>(m_data)) {
        m_data = ValueVector{};
    }
    return std::get<ValueVector>(m_data);
}

// Replaces in the same way, so asking a vector for its map loses the elements.
ValueMap& Value::asValueMap() {
    if (!std::holds_alternative<ValueMap>(m_data)) {
        m_data = ValueMap{};
    }
    return std::get<ValueMap>(m_data);
}

std::string Value::describe() const {
    switch (getType()) {
        case Type::Null:
            return "null";
        case Type::String:
            return "string \"" + std::get<std::string>(m_data) + "\"";
        case Type::Vector:
            return "vector of " + std::to_string(std::get<ValueVector>(m_data).size());
        case Type::Map:
            return "map of " + std::to_string(std::get<ValueMap>(m_data).size());
        default:
            // Bool and the number types arrive here, giving text such as "int 5" or "bool true".
            return std::string(toString(getType())) + " " + asString();
    }
}

const char* toString(Value::Type type) {
    switch (type) {
        case Value::Type::Null:
            return "null";
        case Value::Type::Bool:
            return "bool";
        case Value::Type::Int:
            return "int";
        case Value::Type::Float:
            return "float";
        case Value::Type::Double:
            return "double";
        case Value::Type::String:
            return "string";
        case Value::Type::Vector:
            return "vector";
        case Value::Type::Map:
            return "map";
    }
    // Reached only by a value outside the enumerators above.
    return "unknown";
}

}  // namespace engine
