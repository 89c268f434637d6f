/*
 * Turns JSON nodes into the floats, vectors, sizes and colours of a layout. The three shape
 * readers share readNumbers, which checks element count, type and range, and then add rules of
 * their own. They return nothing both for an absent node and for a bad one; only the bad one
 * leaves an error in the report.
 */
#include "engine/layout/JsonValues.h"

#include <algorithm>

namespace engine::layoutjson {

float numberOr(const json::JsonNode& node, float fallback) {
    if (!node.exists()) {
        return fallback;
    }
    const std::optional<double> value = node.requireNumber();
    return value ? static_cast<float>(*value) : fallback;
}

float numberInRange(const json::JsonNode& node, float fallback, float low, float high) {
    const float value = numberOr(node, fallback);
    // Both ends are allowed. The fallback must itself lie in the range: an absent node returns it
    // through this test, and the message below needs a value to describe.
    if (value < low || value > high) {
        node.error("expected a number from " + json::describe(rapidjson::Value(low)) + " to " +
                   json::describe(rapidjson::Value(high)) + ", found " +
                   json::describe(*node.value()));
        return fallback;
    }
    return value;
}

namespace {

std::optional<std::vector<float>> readNumbers(const json::JsonNode& node, std::size_t minCount,
                                              std::size_t maxCount, const char* shape) {
    if (!node.exists()) {
        return std::nullopt;
    }
    if (!node.isArray() || node.size() < minCount || node.size() > maxCount) {
        node.error("expected " + std::string(shape) + ", found " + json::describe(*node.value()));
        return std::nullopt;
    }
    std::vector<float> numbers;
    for (rapidjson::SizeType i = 0; i < node.size(); ++i) {
        const std::optional<double> value = node.at(i).requireNumber();
        if (!value) {
            // Stops at the first bad element, which requireNumber has already reported.
            return std::nullopt;
        }
        // Tested as a double, before the narrowing to float.
        if (*value < -MAX_EXTENT || *value > MAX_EXTENT) {
            node.at(i).error("out of range: numbers here go from -100000 to 100000");
            return std::nullopt;
        }
        numbers.push_back(static_cast<float>(*value));
    }
    return numbers;
}

}  // namespace

std::optional<Vec2> readVec2(const json::JsonNode& node) {
    const auto numbers = readNumbers(node, 2, 2, "[x, y]");
    if (!numbers) {
        return std::nullopt;
    }
    return Vec2((*numbers)[0], (*numbers)[1]);
}

std::optional<Size> readSize(const json::JsonNode& node) {
    const auto numbers = readNumbers(node, 2, 2, "[width, height]");
    if (!numbers) {
        return std::nullopt;
    }
    // Zero is allowed, so [0, 0] is a valid size.
    if ((*numbers)[0] < 0.0f || (*numbers)[1] < 0.0f) {
        node.error("a size cannot be negative; use [width, height] with both 0 or more");
        return std::nullopt;
    }
    return Size((*numbers)[0], (*numbers)[1]);
}

std::optional<Color4B> readColor(const json::JsonNode& node) {
    const auto numbers = readNumbers(node, 3, 4, "[r, g, b] or [r, g, b, a]");
    if (!numbers) {
        return std::nullopt;
    }
    for (float channel : *numbers) {
        if (channel < 0.0f || channel > 255.0f) {
            node.error("colour channels go from 0 to 255, found " + json::describe(*node.value()));
            return std::nullopt;
        }
    }
    auto channel = [&](std::size_t i) {
        // A missing fourth channel becomes 255, so [255, 128, 0] is opaque. Fractions are cut off
        // (127.9 gives 127), and the range test above keeps the conversion within a byte.
        return static_cast<unsigned char>(i < numbers->size() ? (*numbers)[i] : 255.0f);
    };
    return Color4B{channel(0), channel(1), channel(2), channel(3)};
}

void warnUnknownKeys(const json::JsonNode& object, std::initializer_list<const char*> common,
                     const std::vector<std::string>& own) {
    if (!object.isObject()) {
        return;
    }
    for (const std::string& key : object.keys()) {
        const bool known =
            std::any_of(common.begin(), common.end(), [&](const char* k) { return key == k; }) ||
            std::find(own.begin(), own.end(), key) != own.end();
        if (!known) {
            // The child node serves only to build the full path. A warning leaves report().ok()
            // unchanged.
            object.report().warn(object[key].path(), "unknown key, ignored (check its spelling)");
        }
    }
}

}  // namespace engine::layoutjson
