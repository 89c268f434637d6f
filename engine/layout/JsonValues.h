#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/json/ConfigReader.h"

// Readers for the small value shapes of layout files, reporting to the node's report.
namespace engine::layoutjson {

// Coordinates and sizes beyond this are refused: no screen is that large, and the renderer
// should not be asked for a picture or font of that size.
constexpr float MAX_EXTENT = 100000.0f;
constexpr float MAX_FONT_SIZE = 512.0f;

// Absent: the fallback; present but not a number: an error and the fallback.
float numberOr(const json::JsonNode& node, float fallback);
// The same, and an error (and the fallback) outside [low, high].
float numberInRange(const json::JsonNode& node, float fallback, float low, float high);
// [x, y]: absent gives none; a wrong shape is an error (and none).
std::optional<Vec2> readVec2(const json::JsonNode& node);
// [w, h], neither negative.
std::optional<Size> readSize(const json::JsonNode& node);
// [r, g, b] or [r, g, b, a], each 0 to 255.
std::optional<Color4B> readColor(const json::JsonNode& node);
// Warns about members of an object that no reader knows: a misspelt key is otherwise silently
// ignored.
void warnUnknownKeys(const json::JsonNode& object, std::initializer_list<const char*> common,
                     const std::vector<std::string>& own);

}  // namespace engine::layoutjson
