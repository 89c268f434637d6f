#pragma once

#include <cstdint>
#include <optional>

#include "engine/value/Value.h"

namespace modules {

// A whole number written as an int or as a real without a fraction (property lists and backend
// answers write either). Nothing for other values, fractions, infinities and NaN.
std::optional<std::int64_t> wholeNumber(const engine::Value& value);

// The same, limited to what an int holds.
std::optional<int> wholeInt(const engine::Value& value);

}  // namespace modules
