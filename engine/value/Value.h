#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
// Ordered by key so that written JSON and property lists come out the same every time.
using ValueMap = std::map<std::string, Value>;

// The engine's variant: backend answers, property lists, host parameters and stored
// settings all travel as values. Accessors convert between kinds where a reasonable
// conversion exists (a number to text, "12" to 12) and give an empty result otherwise.
class Value {
public:
    enum class Type { Null, Bool, Int, Float, Double, String, Vector, Map };

    static const Value Null;

    Value() = default;
    // Out of line: inlined variant moves trip a false "may be used uninitialized" warning of
    // g++ 12 at -O2 in every file that builds values.
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();
    Value(bool v) : m_data(v) {}
    Value(int v) : m_data(v) {}
    Value(float v) : m_data(v) {}
    Value(double v) : m_data(v) {}
    Value(const char* v) : m_data(std::string(v ? v : "")) {}
    Value(std::string v) : m_data(std::move(v)) {}
    Value(ValueVector v) : m_data(std::move(v)) {}
    Value(ValueMap v) : m_data(std::move(v)) {}

    Type getType() const { return static_cast<Type>(m_data.index()); }
    bool isNull() const { return getType() == Type::Null; }
    bool isNumber() const;  // int, float or double

    // Conversions: numbers convert among each other (fractions truncate towards zero,
    // out-of-range values clamp); text is parsed as a number ("" and non-numbers give 0);
    // bool reads "true"/"1"/"yes" text and non-zero numbers as true. Containers convert
    // to 0, false and the empty text.
    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    // Numbers in the shortest text that reads back to the same value; bool as "true"/"false".
    std::string asString() const;

    // The container itself when the value is one, else an empty container.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    // Mutable access turns a value of another kind into an empty container first.
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    // Same kind and same content (1 and 1.0 differ: stored files keep the kind).
    friend bool operator==(const Value& a, const Value& b) { return a.m_data == b.m_data; }

    // A short description for log lines, e.g. int 3, string "abc", map of 2.
    std::string describe() const;

private:
    std::variant<std::monostate, bool, int, float, double, std::string, ValueVector, ValueMap>
        m_data;
};

const char* toString(Value::Type type);

}  // namespace engine
