#pragma once

#include <optional>
#include <string>

#include <rapidjson/document.h>

#include "engine/value/Value.h"

namespace engine {

// JSON nested deeper than this is refused rather than risking the stack.
constexpr int kMaxJsonValueDepth = 256;

// JSON to value: integers that fit in 32 bits become ints, other integers doubles; other
// numbers doubles; null stays null. `source` names the text in the error ("GameText.json",
// an address); on failure `error` reads "source: invalid JSON at byte 12: reason".
std::optional<Value> valueFromJson(const std::string& text, std::string* error = nullptr,
                                   const std::string& source = "JSON text");
// One already-parsed JSON value; std::nullopt only when it nests too deeply.
std::optional<Value> valueFromJson(const rapidjson::Value& json);

// Compact JSON text. Non-finite numbers, which JSON cannot hold, are written as null.
std::string valueToJson(const Value& value);
rapidjson::Value valueToRapidJson(const Value& value,
                                  rapidjson::Document::AllocatorType& allocator);

}  // namespace engine
