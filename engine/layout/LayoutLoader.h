#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/json/ConfigReader.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Node.h"

namespace engine {

// A loaded layout file: the node tree and the timeline description of the same file.
struct LayoutFile {
    RefPtr<Node> root;  // never null: an empty node when the file is missing or broken
    std::shared_ptr<const TimelineData> timeline;  // null when the file has none
    bool ok = false;
    std::string fileName;  // as resolved, e.g. "layouts/MainMenuLayer.json"
    std::string message;   // every error (and warning), one a line
};

// Loads layout files (see engine/layout/FORMAT.md) by the names the screens use: "X.csb" is our
// JSON file "layouts/X.json", found through the FileUtils search paths; a name with a folder
// keeps it ("levels/L/gfx/GridLayer.csb" is "levels/L/gfx/GridLayer.json"). A broken file is
// reported with its name and the JSON path of every problem and gives an empty node.
class LayoutLoader {
public:
    // "X.csb" -> "layouts/X.json"; a ".json" name is taken as it is.
    static std::string resolveFileName(const std::string& name);

    static LayoutFile load(const std::string& name);
    static LayoutFile loadFromString(const std::string& text, const std::string& fileName);

    // The tree, or an empty node (with a log line) when the file cannot be used.
    static RefPtr<Node> createNode(const std::string& name);
    // The tree, or null (with a log line): for screens that give up without their layout.
    static RefPtr<Node> tryCreateNode(const std::string& name);
    // A fresh timeline of the file, not yet playing; null (with a log line) when the file
    // cannot be used or has no timeline.
    static RefPtr<Timeline> createTimeline(const std::string& name);

    // Node kinds beyond the built-in widgets (the renderer's sprites, particles): the factory
    // makes the node from its JSON object and may report problems there; the common keys
    // (name, position, children...) are applied afterwards. `keys` are the kind's own keys.
    using KindFactory = std::function<RefPtr<Node>(const json::JsonNode& object)>;
    static void registerKind(const std::string& kind, KindFactory factory,
                             std::vector<std::string> keys);
};

}  // namespace engine
