#pragma once

#include <optional>

#include "engine/json/ConfigReader.h"

namespace economy {

// A required 64-bit integer (coin amounts and spin counts exceed 32 bits).
std::optional<long long> requireInt64(const engine::json::JsonNode& node);

// A required integer of at least `minimum`; a smaller value is reported with the value.
std::optional<long long> requireInt64AtLeast(const engine::json::JsonNode& node, long long minimum);
std::optional<int> requireIntAtLeast(const engine::json::JsonNode& node, int minimum);

}  // namespace economy
