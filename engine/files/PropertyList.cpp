/*
 * Converts between property-list bytes and Value trees by way of libplist. Parsing checks the
 * size, runs the hazard scan, lets the library build its node tree and then copies that tree
 * recursively into Values. Writing goes the other way: a node tree is built from the Value, and
 * the library turns it into XML or binary text. The library's trees and buffers live only within
 * one call, and the results handed back own their data.
 */
#include "engine/files/PropertyList.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include <plist/plist.h>

#include "engine/files/PropertyListCheck.h"

namespace engine {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr double kPropertyListEpoch = 978307200.0;
// Limits both the hazard scan and the recursion in toValue. The root is depth 0, so toValue
// accepts a node at depth 256 and refuses one at 257.
constexpr int kMaxDepth = 256;

// plist_t is a plain void pointer, so unique_ptr needs this deleter; plist_free releases the node
// with all its children.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Keeps an integer as int when it fits and otherwise widens it to double: 2147483647 stays an int,
// 2147483648 becomes 2147483648.0. Beyond 2^53 a double can no longer hold every integer exactly.
Value integerValue(int64_t v) {
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        return Value(static_cast<int>(v));
    }
    return Value(static_cast<double>(v));
}

// Returns false only when the depth limit is passed, and each level hands that up at once. On
// false, out may be untouched or partly filled, so it must be discarded. Nodes are only borrowed
// from the tree, while strings and data come back as heap copies to be freed here.
bool toValue(plist_t node, int depth, Value& out) {
    if (depth > kMaxDepth) {
        return false;
    }
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            out = Value(b != 0);
            return true;
        }
        case PLIST_UINT: {
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            // Negative integers are stored as their two's complement.
            out = integerValue(static_cast<int64_t>(u));
            return true;
        }
        // The UID kind is not kept: the result is an ordinary number, like any other integer.
        case PLIST_UID: {
            uint64_t u = 0;
            plist_get_uid_val(node, &u);
            out = integerValue(static_cast<int64_t>(u));
            return true;
        }
        case PLIST_REAL: {
            double d = 0.0;
            plist_get_real_val(node, &d);
            out = Value(d);
            return true;
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            char* s = nullptr;
            if (plist_get_node_type(node) == PLIST_STRING) {
                plist_get_string_val(node, &s);
            } else {
                plist_get_key_val(node, &s);
            }
            out = Value(std::string(s ? s : ""));
            std::free(s);
            return true;
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            // The explicit length keeps zero bytes inside the data, at which a plain C string
            // would end.
            out = Value(std::string(bytes ? bytes : "", static_cast<std::size_t>(length)));
            std::free(bytes);
            return true;
        }
        case PLIST_DATE: {
            int32_t seconds = 0;
            int32_t microseconds = 0;
            plist_get_date_val(node, &seconds, &microseconds);
            // The date becomes a double in Unix seconds: 86400 seconds and 500000 microseconds
            // give 978307200 + 86400 + 0.5 = 978393600.5.
            out = Value(kPropertyListEpoch + seconds + microseconds / 1e6);
            return true;
        }
        case PLIST_ARRAY: {
            ValueVector vector;
            uint32_t size = plist_array_get_size(node);
            vector.reserve(size);
            for (uint32_t i = 0; i < size; ++i) {
                Value element;
                if (!toValue(plist_array_get_item(node, i), depth + 1, element)) {
                    return false;
                }
                vector.push_back(std::move(element));
            }
            out = Value(std::move(vector));
            return true;
        }
        case PLIST_DICT: {
            ValueMap map;
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            bool ok = true;
            // A failed element ends the loop through ok instead of returning, so that the key and
            // the iterator are still freed. The end of the dictionary shows as a null item.
            while (ok) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iter, &key, &item);
                if (!item) {
                    std::free(key);
                    break;
                }
                Value element;
                ok = toValue(item, depth + 1, element);
                map[key ? key : ""] = std::move(element);
                std::free(key);
            }
            std::free(iter);
            out = Value(std::move(map));
            return ok;
        }
        default:
            out = Value();
            return true;
    }
}

// Each child is handed over to its array or dictionary, so the caller frees only the node returned
// here.
plist_t toPlist(const Value& value) {
    switch (value.getType()) {
        case Value::Type::Null:
            // Property lists have no null, so it is written as an empty string and reads back as a
            // string.
            return plist_new_string("");
        case Value::Type::Bool:
            return plist_new_bool(value.asBool() ? 1 : 0);
        case Value::Type::Int:
            // Widening to 64 bits first keeps the sign: -1 becomes the unsigned value with all 64
            // bits set, which toValue casts back to -1.
            return plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(value.asInt())));
        case Value::Type::Float:
            // Through the float's shortest text, so 0.1f is written as 0.1.
            return plist_new_real(std::strtod(value.asString().c_str(), nullptr));
        case Value::Type::Double:
            return plist_new_real(value.asDouble());
        case Value::Type::String:
            return plist_new_string(value.asString().c_str());
        case Value::Type::Vector: {
            plist_t array = plist_new_array();
            for (const Value& element : value.asValueVector()) {
                plist_array_append_item(array, toPlist(element));
            }
            return array;
        }
        case Value::Type::Map: {
            plist_t dict = plist_new_dict();
            for (const auto& [key, element] : value.asValueMap()) {
                plist_dict_set_item(dict, key.c_str(), toPlist(element));
            }
            return dict;
        }
    }
    return plist_new_string("");
}

}  // namespace

std::optional<Value> parsePropertyList(std::string_view bytes, std::string* error,
                                       const std::string& source) {
    auto failWith = [&](const std::string& message) -> std::optional<Value> {
        if (error) {
            *error = source + ": " + message;
        }
        return std::nullopt;
    };
    if (bytes.empty()) {
        return failWith("empty file, not a property list");
    }
    // The library takes a 32-bit length, so a larger size would be cut short by the cast below.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
        return failWith("too large for a property list");
    }
    // Must run before plist_from_memory, because the depth check in toValue comes only after the
    // library has built the whole tree.
    if (auto hazard = findPropertyListHazard(bytes, kMaxDepth)) {
        return failWith(*hazard);
    }
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
    PlistPtr root(raw);
    if (!root) {
        // Only the wording depends on this prefix: input that does not start with "bplist" is
        // reported as XML, whatever it holds.
        bool binary = bytes.substr(0, 6) == "bplist";
        return failWith(binary ? "malformed binary property list" : "malformed XML property list");
    }
    Value value;
    if (!toValue(root.get(), 0, value)) {
        return failWith("property list nested deeper than " + std::to_string(kMaxDepth) +
                        " levels");
    }
    return value;
}

// There is no error result; if the library produces no buffer, the string is empty.
std::string serializePropertyList(const Value& value, PropertyListFormat format) {
    PlistPtr root(toPlist(value));
    char* bytes = nullptr;
    uint32_t length = 0;
    if (format == PropertyListFormat::Xml) {
        plist_to_xml(root.get(), &bytes, &length);
    } else {
        plist_to_bin(root.get(), &bytes, &length);
    }
    std::string result(bytes ? bytes : "", bytes ? length : 0);
    // The buffer belongs to libplist and goes back through the free function that matches the
    // format, after its bytes were copied into result.
    if (format == PropertyListFormat::Xml) {
        plist_to_xml_free(bytes);
    } else {
        plist_to_bin_free(bytes);
    }
    return result;
}

}  // namespace engine
