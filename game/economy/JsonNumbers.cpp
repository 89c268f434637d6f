/*
 * Reads whole numbers that a configuration must contain. A failed check is reported on the node
 * and comes back as an empty optional, so the caller has to test the result before using it.
 */
#include "game/economy/JsonNumbers.h"

#include <string>

namespace economy {

std::optional<long long> requireInt64(const engine::json::JsonNode& node) {
    const rapidjson::Value* value = node.value();
    // RapidJSON keeps 5.0 as a double, so it is refused here just like an integer above 2^63 - 1.
    if (value != nullptr && value->IsInt64()) {
        return value->GetInt64();
    }
    if (value == nullptr) {
        node.requireInt();  // reports the missing key in the reader's usual words
    } else {
        node.error("expected a 64-bit integer, found " + engine::json::describe(*value));
    }
    return std::nullopt;
}

std::optional<long long> requireInt64AtLeast(const engine::json::JsonNode& node,
                                             long long minimum) {
    auto value = requireInt64(node);
    // An empty value skips the range test, so a failed read gets no second message about its size.
    if (value && *value < minimum) {
        node.error("must be at least " + std::to_string(minimum) + ", found " +
                   std::to_string(*value));
        return std::nullopt;
    }
    return value;
}

std::optional<int> requireIntAtLeast(const engine::json::JsonNode& node, int minimum) {
    auto value = node.requireInt();
    if (value && *value < minimum) {
        node.error("must be at least " + std::to_string(minimum) + ", found " +
                   std::to_string(*value));
        return std::nullopt;
    }
    return value;
}

}  // namespace economy
