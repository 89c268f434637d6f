#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/value/Value.h"

namespace engine {

enum class PropertyListFormat { Xml, Binary };

// Property lists (XML or binary, told apart by their header) as values: dictionaries become
// maps, arrays vectors, integers ints when they fit in 32 bits and doubles otherwise, reals
// doubles, dates seconds since 1970 as doubles, data the raw bytes as text. `source` names the
// input in the error message.
std::optional<Value> parsePropertyList(std::string_view bytes, std::string* error = nullptr,
                                       const std::string& source = "property list");

// The value as a property list. A null value has no property-list form and is written as an
// empty text, the way the game already reads JSON nulls.
std::string serializePropertyList(const Value& value, PropertyListFormat format);

}  // namespace engine
