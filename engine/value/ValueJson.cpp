/*
 * Converts in both directions between JSON text, RapidJSON trees and the engine's values. Reading
 * parses the text into a document and then copies that tree, node by node, into a value that no
 * longer needs the document. Writing goes the other way: a RapidJSON tree is built from the value
 * in a caller's allocator and then serialised. The text overload of the reader goes through the
 * tree overload, so both keep to the same depth limit.
 */
#include "engine/value/ValueJson.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/json/ConfigReader.h"

namespace engine {

namespace {

// Recursive copy of one JSON node. The root has depth 0 and each container adds one, so a node at
// depth 256 is still accepted and one at 257 is refused. A refusal anywhere below makes the whole
// conversion fail, and `out` is assigned only on success, so no half-filled container gets out.
bool convert(const rapidjson::Value& json, int depth, Value& out) {
    if (depth > kMaxJsonValueDepth) {
        return false;
    }
    switch (json.GetType()) {
        case rapidjson::kNullType:
            out = Value();
            return true;
        case rapidjson::kFalseType:
        case rapidjson::kTrueType:
            out = Value(json.GetBool());
            return true;
        case rapidjson::kStringType:
            // The explicit length keeps text with an embedded NUL character whole; a bare pointer
            // would cut it there.
            out = Value(std::string(json.GetString(), json.GetStringLength()));
            return true;
        case rapidjson::kNumberType:
            // 2147483647 passes IsInt and stays an int, while 2147483648 becomes a double. 3.0 was
            // parsed as a double and stays one, so the kind survives a round trip.
            if (json.IsInt()) {
                out = Value(json.GetInt());
            } else {
                out = Value(json.GetDouble());
            }
            return true;
        case rapidjson::kArrayType: {
            ValueVector vector;
            vector.reserve(json.Size());
            for (const auto& element : json.GetArray()) {
                Value converted;
                if (!convert(element, depth + 1, converted)) {
                    return false;
                }
                vector.push_back(std::move(converted));
            }
            out = Value(std::move(vector));
            return true;
        }
        case rapidjson::kObjectType: {
            ValueMap map;
            for (const auto& member : json.GetObject()) {
                Value converted;
                if (!convert(member.value, depth + 1, converted)) {
                    return false;
                }
                // A repeated key keeps its last value, as most JSON readers do.
                map[std::string(member.name.GetString(), member.name.GetStringLength())] =
                    std::move(converted);
            }
            out = Value(std::move(map));
            return true;
        }
    }
    return false;
}

// RapidJSON's default writer fails on NaN and infinity and would leave the text incomplete, so
// these become null before they reach it.
rapidjson::Value numberOrNull(double v) {
    if (!std::isfinite(v)) {
        return rapidjson::Value(rapidjson::kNullType);
    }
    return rapidjson::Value(v);
}

}  // namespace

std::optional<Value> valueFromJson(const rapidjson::Value& json) {
    Value out;
    if (!convert(json, 0, out)) {
        return std::nullopt;
    }
    return out;
}

std::optional<Value> valueFromJson(const std::string& text, std::string* error,
                                   const std::string& source) {
    json::ConfigReport report(source);
    rapidjson::Document document;
    // Iterative parsing: a hostile answer of deeply nested brackets must not overflow the stack.
    json::parseIterativeFullPrecision(text, document);
    // The parse error has to be ruled out first: the tree is only worth converting when parsing
    // succeeded, and a nullopt from the conversion can then mean only excessive depth.
    if (document.HasParseError()) {
        report.add("", "invalid JSON at byte " + std::to_string(document.GetErrorOffset()) + ": " +
                           rapidjson::GetParseError_En(document.GetParseError()));
    } else if (auto value = valueFromJson(document)) {
        return value;
    } else {
        report.add("", "JSON nested deeper than " + std::to_string(kMaxJsonValueDepth) + " levels");
    }
    // Both failing branches have added an entry, so front() has one to return. On success `error`
    // is left as it was.
    if (error) {
        *error = report.errors().front().toString();
    }
    return std::nullopt;
}

// Keys and text are copied into `allocator`, so the result does not depend on `value` afterwards,
// but it must not outlive the allocator.
rapidjson::Value valueToRapidJson(const Value& value,
                                  rapidjson::Document::AllocatorType& allocator) {
    switch (value.getType()) {
        case Value::Type::Null:
            return rapidjson::Value(rapidjson::kNullType);
        case Value::Type::Bool:
            return rapidjson::Value(value.asBool());
        case Value::Type::Int:
            return rapidjson::Value(value.asInt());
        case Value::Type::Float:
            // Through the float's shortest text, so 0.1f is written as 0.1, not 0.10000000149.
            return numberOrNull(std::strtod(value.asString().c_str(), nullptr));
        case Value::Type::Double:
            return numberOrNull(value.asDouble());
        case Value::Type::String: {
            const std::string& s = value.asString();
            return rapidjson::Value(s.c_str(), static_cast<rapidjson::SizeType>(s.size()),
                                    allocator);
        }
        case Value::Type::Vector: {
            rapidjson::Value array(rapidjson::kArrayType);
            for (const Value& element : value.asValueVector()) {
                array.PushBack(valueToRapidJson(element, allocator), allocator);
            }
            return array;
        }
        case Value::Type::Map: {
            rapidjson::Value object(rapidjson::kObjectType);
            // The map iterates in key order and holds each key once, so AddMember, which does not
            // look for duplicates, cannot produce a repeated member.
            for (const auto& [key, element] : value.asValueMap()) {
                object.AddMember(
                    rapidjson::Value(key.c_str(), static_cast<rapidjson::SizeType>(key.size()),
                                     allocator),
                    valueToRapidJson(element, allocator), allocator);
            }
            return object;
        }
    }
    return rapidjson::Value(rapidjson::kNullType);
}

std::string valueToJson(const Value& value) {
    rapidjson::Document document;
    // The document serves only as the owner of the allocator. The tree lives in its memory, so it
    // must stay alive until Accept has written everything.
    rapidjson::Value json = valueToRapidJson(value, document.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    json.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace engine
