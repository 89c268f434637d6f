/*
 * Turns a layout name into a node tree and a timeline description, or into an empty node with a
 * message. A name is resolved to a path, the text is fetched, and the parsed "root" and "timeline"
 * objects go to their own readers. Problems are gathered in one report for the file, so a single
 * run can show several of them. The create functions wrap this path, log the message and pick what
 * they need from the LayoutFile; nothing is kept between calls.
 */
#include "engine/layout/LayoutLoader.h"

#include <cstdio>

#include "engine/files/FileUtils.h"
#include "engine/layout/JsonValues.h"
#include "engine/layout/LayoutNodeReader.h"
#include "engine/layout/TimelineReader.h"

namespace engine {
namespace {

constexpr const char* FORMAT_NAME = "slots-layout";
constexpr int FORMAT_VERSION = 1;
constexpr const char* LAYOUT_FOLDER = "layouts/";

// The size test must come first: for a text shorter than the suffix the subtraction would wrap
// around to a huge position.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Keeps fileName and message but drops any half-built tree, so callers can use root without a null
// check.
LayoutFile failed(LayoutFile file) {
    file.ok = false;
    file.root = Node::create();
    file.timeline = nullptr;
    return file;
}

}  // namespace

// A name that is already resolved comes back unchanged, and "Panel", "Panel.csb" and "Panel.json"
// all give "layouts/Panel.json".
std::string LayoutLoader::resolveFileName(const std::string& name) {
    std::string file = name;
    if (endsWith(file, ".csb")) {
        file = file.substr(0, file.size() - 4) + ".json";
    } else if (!endsWith(file, ".json")) {
        file += ".json";
    }
    if (file.find('/') == std::string::npos) {
        file = LAYOUT_FOLDER + file;
    }
    return file;
}

LayoutFile LayoutLoader::load(const std::string& name) {
    const std::string fileName = resolveFileName(name);
    std::string error;
    const std::optional<std::string> text =
        FileUtils::getInstance().getStringFromFile(fileName, &error);
    if (!text) {
        LayoutFile file;
        file.fileName = fileName;
        file.message = fileName + ": cannot read the layout \"" + name + "\" (" + error +
                       "); add the file under content/layouts or fix the name";
        return failed(std::move(file));
    }
    return loadFromString(*text, fileName);
}

LayoutFile LayoutLoader::loadFromString(const std::string& text, const std::string& fileName) {
    LayoutFile file;
    file.fileName = fileName;
    json::ConfigReport report(fileName);
    rapidjson::Document document;
    if (parseDocument(text, document, report)) {
        const json::JsonNode top = json::JsonNode::root(document, report);
        if (top.requireObject()) {
            layoutjson::warnUnknownKeys(top, {"format", "version", "root", "timeline", "comment"},
                                        {});
            const auto format = top["format"].requireString();
            if (format && *format != FORMAT_NAME) {
                top["format"].error("expected \"" + std::string(FORMAT_NAME) + "\"");
            }
            const int version = top["version"].intOr(FORMAT_VERSION);
            // A wrong format or version does not stop the reading: the tree and timeline are still
            // gone through, so their problems land in the same report.
            if (version != FORMAT_VERSION) {
                top["version"].error("this game reads version " + std::to_string(FORMAT_VERSION) +
                                     " layouts only");
            }
            file.root = readLayoutNode(top["root"], 0);
            if (top["timeline"].exists()) {
                file.timeline = readTimeline(top["timeline"], fileName);
            }
        }
    }
    file.message = report.toString();
    // Both tests are needed: root is null when its object could not become a node, and an error
    // elsewhere rejects a tree that was built.
    if (!report.ok() || !file.root) {
        return failed(std::move(file));
    }
    file.ok = true;
    return file;
}

RefPtr<Node> LayoutLoader::createNode(const std::string& name) {
    LayoutFile file = load(name);
    // Tests the message and not ok, so that warnings about a usable file are logged too.
    if (!file.message.empty()) {
        std::fprintf(stderr, "[layout] %s\n", file.message.c_str());
    }
    return file.root;
}

RefPtr<Node> LayoutLoader::tryCreateNode(const std::string& name) {
    LayoutFile file = load(name);
    if (!file.message.empty()) {
        std::fprintf(stderr, "[layout] %s\n", file.message.c_str());
    }
    // On failure root is an empty node and not null, so ok has to decide.
    return file.ok ? file.root : nullptr;
}

// Goes through the full load, node tree included, and drops the tree; calling createNode as well
// for the same name loads the file twice.
RefPtr<Timeline> LayoutLoader::createTimeline(const std::string& name) {
    LayoutFile file = load(name);
    if (!file.ok) {
        std::fprintf(stderr, "[layout] %s\n", file.message.c_str());
        return nullptr;
    }
    if (!file.timeline) {
        std::fprintf(stderr, "[layout] %s: the layout \"%s\" has no \"timeline\"\n",
                     file.fileName.c_str(), name.c_str());
        return nullptr;
    }
    return Timeline::create(file.timeline);
}

void LayoutLoader::registerKind(const std::string& kind, KindFactory factory,
                                std::vector<std::string> keys) {
    registerLayoutKind(kind, std::move(factory), std::move(keys));
}

}  // namespace engine
