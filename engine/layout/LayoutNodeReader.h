#pragma once

#include "engine/json/ConfigReader.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Node.h"

namespace engine {

// Nesting deeper than this is refused: no screen needs it, and it keeps a hostile file from
// exhausting the stack.
constexpr int MAX_LAYOUT_DEPTH = 64;

// Builds the node described by one JSON object and its children; problems go to the object's
// report. Returns null when the object cannot become a node.
RefPtr<Node> readLayoutNode(const json::JsonNode& object, int depth);

void registerLayoutKind(const std::string& kind, LayoutLoader::KindFactory factory,
                        std::vector<std::string> keys);

}  // namespace engine
