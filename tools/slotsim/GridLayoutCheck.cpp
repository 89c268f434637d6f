/*
 * Checks a level's grid layout in two passes over the same text and adds up the errors of both.
 * The first pass is the engine's layout loader, whose message is printed and counted line by line.
 * The second parses the text again as plain JSON, gathers the reel areas by name, and walks down
 * from the first area to each reel's rectangle and its background. The second pass collects its
 * findings in one ConfigReport, printed at the end. The nodes handed between the helpers point
 * into the parsed document, so it has to outlive them.
 */
#include "tools/slotsim/GridLayoutCheck.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "engine/json/ConfigReader.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/TextureCache.h"
#include "game/slot/LevelData.h"
#include "game/slot/LevelParser.h"
#include "tools/slotsim/LevelFolder.h"

namespace slotsim {

namespace {

constexpr const char* GRID_LAYOUT_FILE = "GridLayer.json";
constexpr const char* REEL_AREA = "slotgrid";
constexpr const char* REEL_RECT = "reelRect";
constexpr const char* REEL_BACKGROUND = "reel_bg";

// A node of the layout's JSON with the path the layout loader reports it by.
struct LayoutJsonNode {
    // Borrowed from the parsed document, not owned; it dangles once that document is destroyed or
    // changed.
    const rapidjson::Value* value;
    std::string path;
};

// A missing member and one that is not a string both give an empty string, so a node without a
// name never matches a search for a real one. The value passed in must be a JSON object, since
// FindMember requires one.
std::string stringMember(const rapidjson::Value& object, const char* key) {
    auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsString() ? member->value.GetString()
                                                                    : std::string();
}

// Null stands for "no children to visit", whether the member is absent or is not an array; callers
// only have to test the pointer.
const rapidjson::Value* childrenOf(const rapidjson::Value& object) {
    auto member = object.FindMember("children");
    return member != object.MemberEnd() && member->value.IsArray() ? &member->value : nullptr;
}

// Every node named `name` below and including `node`, in file order.
void collectByName(const LayoutJsonNode& node, const std::string& name,
                   std::vector<LayoutJsonNode>& found) {
    // An array of children may hold numbers, strings or null. They are skipped here because the
    // member lookups below need an object.
    if (!node.value->IsObject()) {
        return;
    }
    // The search goes on below a match, so an area nested inside another is found too. A parent is
    // added before its children, which makes the front of the list the first match from the top of
    // the file.
    if (stringMember(*node.value, "name") == name) {
        found.push_back(node);
    }
    if (const rapidjson::Value* children = childrenOf(*node.value)) {
        for (rapidjson::SizeType i = 0; i < children->Size(); ++i) {
            // The path grows with the recursion: the first child of the root's third child becomes
            // "root.children[2].children[0]".
            collectByName({&(*children)[i], node.path + ".children[" + std::to_string(i) + "]"},
                          name, found);
        }
    }
}

// The direct children of `node` named `name`, in file order.
std::vector<LayoutJsonNode> childrenNamed(const LayoutJsonNode& node, const std::string& name) {
    // The node itself must be an object. That holds for the root, which is tested before use, and
    // for nodes from either search, which add objects only.
    std::vector<LayoutJsonNode> found;
    if (const rapidjson::Value* children = childrenOf(*node.value)) {
        for (rapidjson::SizeType i = 0; i < children->Size(); ++i) {
            const rapidjson::Value& child = (*children)[i];
            if (child.IsObject() && stringMember(child, "name") == name) {
                found.push_back({&child, node.path + ".children[" + std::to_string(i) + "]"});
            }
        }
    }
    return found;
}

// [x, y] or [w, h]; nothing when absent or not two numbers (the loader has said why).
bool pairOf(const rapidjson::Value& object, const char* key, double& a, double& b) {
    // The order of the tests matters: the size is asked only of an array, and the elements only
    // when there are exactly two. On failure a and b keep the values they had.
    auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsArray() || member->value.Size() != 2 ||
        !member->value[0].IsNumber() || !member->value[1].IsNumber()) {
        return false;
    }
    a = member->value[0].GetDouble();
    b = member->value[1].GetDouble();
    return true;
}

// The most reels any mode of the level shows, and one mode that shows them.
int reelsNeeded(const LevelData& level, std::string& modeName) {
    const LevelParser names;
    int reels = 0;
    for (const auto& [mode, rows] : level.rowCountsPerReel) {
        // A mode without row counts has zero reels. Because only a larger count replaces the last
        // one, the first of several equal modes gives its name; with no reels at all the name
        // stays empty.
        const int count = rows ? static_cast<int>(rows->size()) : 0;
        if (count > reels) {
            reels = count;
            modeName = names.gameModeToString(mode);
        }
    }
    return reels;
}

void checkReelRect(const LayoutJsonNode& rect, int reel, engine::json::ConfigReport& report) {
    const rapidjson::Value& object = *rect.value;
    double width = 0.0, height = 0.0;
    auto size = object.FindMember("size");
    // Three cases: an absent size is an error here, a malformed one makes pairOf fail and adds
    // nothing, and a readable one must be positive in both numbers. So [120, 0] is reported while
    // a size of one number is passed over.
    if (size == object.MemberEnd()) {
        report.add(rect.path + ".size",
                   "reel " + std::to_string(reel) +
                       " has no size; give its rectangle [width, height] (the reel is drawn and "
                       "clipped to it)");
    } else if (pairOf(object, "size", width, height) && (width <= 0.0 || height <= 0.0)) {
        report.add(rect.path + ".size", "reel " + std::to_string(reel) +
                                            " needs a width and height above 0, found " +
                                            engine::json::describe(size->value));
    }
    // Only direct children count; a background placed one level deeper is reported as missing.
    const std::vector<LayoutJsonNode> backgrounds = childrenNamed(rect, REEL_BACKGROUND);
    if (backgrounds.empty()) {
        report.add(rect.path + ".children", "reel " + std::to_string(reel) + " has no child \"" +
                                                REEL_BACKGROUND +
                                                "\" (a Sprite: the reel's background)");
        return;
    }
    // A background without a kind gives an empty string here, so it is refused like a wrong kind
    // and shown as found "".
    const std::string kind = stringMember(*backgrounds.front().value, "kind");
    if (kind != "Sprite") {
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on `"literal" + string&&`.
        std::string message = "\"";
        message += REEL_BACKGROUND;
        message += "\" must be a Sprite, found \"";
        message += kind;
        message += "\"";
        report.add(backgrounds.front().path + ".kind", message);
    }
    if (backgrounds.size() > 1) {
        report.warn(backgrounds[1].path + ".name", "a second \"" + std::string(REEL_BACKGROUND) +
                                                       "\" in reel " + std::to_string(reel) +
                                                       "; the game uses the first");
    }
}

void checkReelArea(const LayoutJsonNode& area, const LevelData& level,
                   engine::json::ConfigReport& report) {
    std::string mode;
    // The widest mode decides how many rectangles are required, so modes of 3 and 5 reels need
    // reelRect0 to reelRect4.
    const int reels = reelsNeeded(level, mode);
    double previousX = 0.0;
    bool havePrevious = false;
    for (int reel = 0; reel < reels; ++reel) {
        const std::string name = REEL_RECT + std::to_string(reel);
        const std::vector<LayoutJsonNode> rects = childrenNamed(area, name);
        if (rects.empty()) {
            report.add(area.path + ".children",
                       "no child \"" + name + "\" for reel " + std::to_string(reel) + " (mode \"" +
                           mode + "\" has " + std::to_string(reels) +
                           " reels; each needs its rectangle directly inside \"" + REEL_AREA +
                           "\")");
            continue;
        }
        if (rects.size() > 1) {
            report.warn(rects[1].path + ".name",
                        "a second \"" + name + "\"; the game uses the first");
        }
        checkReelRect(rects.front(), reel, report);
        // A rectangle whose position is absent or unreadable is taken to stand at x 0, so it still
        // takes part in the order test below.
        double x = 0.0, y = 0.0;
        if (!pairOf(*rects.front().value, "position", x, y)) {
            x = 0.0;
        }
        // Equal positions warn as well: with x values 0, 150 and 150 the third reel is reported.
        // The first rectangle found has nothing to be compared with.
        if (havePrevious && x <= previousX) {
            report.warn(rects.front().path + ".position",
                        "reel " + std::to_string(reel) + " is not to the right of reel " +
                            std::to_string(reel - 1) + " (x " + std::to_string(x) +
                            "); reels are laid out left to right");
        }
        previousX = x;
        havePrevious = true;
    }
    // A rectangle for a reel no mode has is most likely a leftover or a miscount.
    for (int extra = reels;; ++extra) {
        const std::vector<LayoutJsonNode> rects =
            childrenNamed(area, REEL_RECT + std::to_string(extra));
        if (rects.empty()) {
            break;
        }
        std::ostringstream message;
        message << '"' << REEL_RECT << extra << "\" is for reel " << extra
                << ", but no mode has more than " << reels << " reels; it is not used";
        report.warn(rects.front().path + ".name", message.str());
    }
}

// Errors and warnings of the file counted from the report's lines.
int countErrors(const std::string& message) {
    std::istringstream lines(message);
    std::string line;
    int errors = 0;
    while (std::getline(lines, line)) {
        // Each line that is not empty and does not start with "warning: " counts as one error, so
        // a text of two problems and one warning gives 2. The test relies on the loader writing
        // one problem per line.
        if (!line.empty() && line.rfind("warning: ", 0) != 0) {
            ++errors;
        }
    }
    return errors;
}

}  // namespace

int checkGridLayout(const std::string& levelDir, const LevelData& level, std::ostream& out) {
    const std::string path = (std::filesystem::path(levelDir) / GRID_LAYOUT_FILE).string();
    // With an error code the existence tests do not throw; a path that cannot be examined is
    // treated as missing.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        const bool gameLevel =
            std::filesystem::exists(std::filesystem::path(levelDir) / "LevelAssetsConfig.json", ec);
        out << (gameLevel ? "" : "warning: ") << path
            << ": missing; the game builds the level's reels on it and cannot open the level "
               "without it\n";
        return gameLevel ? 1 : 0;
    }
    std::string readError;
    auto text = readTextFile(path, readError);
    if (!text) {
        out << readError << "\n";
        return 1;
    }
    // The game's own reader first: format, kinds, values, nesting. The layout's pictures are
    // not checked here (a level's sources have none: the build draws them), so the renderer
    // is kept from printing each as missing.
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    // The texture cache is shared by the whole process, so its earlier setting is remembered and
    // put back rather than simply switched on again.
    const bool reported = textures.reportsFailures();
    textures.setReportsFailures(false);
    const engine::LayoutFile file = engine::LayoutLoader::loadFromString(*text, path);
    textures.setReportsFailures(reported);
    int errors = 0;
    if (!file.message.empty()) {
        out << file.message;
        // Ends the loader's text with a line break so that the second pass's report starts on its
        // own line.
        if (file.message.back() != '\n') {
            out << "\n";
        }
        errors += countErrors(file.message);
    }
    // Then what the in-level scene looks up by name, also in a file the reader refused, so
    // that one run shows every problem. A text that is not JSON has been reported above.
    engine::json::ConfigReport report(path);
    // Declared before the nodes that point into it, and so destroyed after them.
    rapidjson::Document document;
    // The tests run from left to right and each protects the next: HasMember needs an object, and
    // looking up "root" needs the member to exist.
    if (!engine::json::parseDocument(*text, document, report) || !document.IsObject() ||
        !document.HasMember("root") || !document["root"].IsObject()) {
        // A refused file counts as at least one error even if no line of its message was counted:
        // 0 counted becomes 1, while 3 counted stays 3. This report is left unprinted here.
        return std::max(errors, file.ok ? 0 : 1);
    }
    const LayoutJsonNode root{&document["root"], "root"};
    std::vector<LayoutJsonNode> areas;
    collectByName(root, REEL_AREA, areas);
    if (areas.empty()) {
        report.add("root", "no node named \"" + std::string(REEL_AREA) +
                               "\": the reel area that holds one \"" + REEL_RECT +
                               "N\" per reel; the game cannot open the level without it");
    } else {
        // Starts at the second area because the first is the one checked below; each further one
        // gets its own warning.
        for (std::size_t i = 1; i < areas.size(); ++i) {
            report.warn(areas[i].path + ".name", "a second \"" + std::string(REEL_AREA) +
                                                     "\"; names must be unique, the game "
                                                     "takes whichever it finds first");
        }
        checkReelArea(areas.front(), level, report);
    }
    out << report.toString();
    // Warnings are printed with the rest but do not enter the count, so a layout with warnings
    // alone still returns 0.
    errors += static_cast<int>(report.errors().size());
    return std::max(errors, file.ok ? 0 : 1);
}

}  // namespace slotsim
