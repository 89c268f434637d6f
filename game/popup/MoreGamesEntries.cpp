/*
 * Turns the decoded games list into the package names to ask the host about and, once it has
 * answered, into the lines the popup shows. Both passes judge a game through packageOf, so the
 * same list gives the same games each time. The functions work on their arguments alone and keep
 * no state.
 */
#include "game/popup/MoreGamesEntries.h"

#include "engine/value/ValueJson.h"

namespace moregames {
namespace {

constexpr const char* LIST_FILE = "AllAppsAndroid.plist";

// The game's package, or empty with the reason in `problem`.
std::string packageOf(const engine::Value& game, std::size_t index, std::string* problem) {
    const std::string where = std::string(LIST_FILE) + ": list[" + std::to_string(index) + "]";
    if (game.getType() != engine::Value::Type::Map) {
        if (problem) {
            *problem = where + " is not a map: " + engine::valueToJson(game) + "; left out";
        }
        return {};
    }
    const auto& fields = game.asValueMap();
    const auto found = fields.find("kGameUrlScheme");
    // An empty text is refused like a missing key, because callers read an empty result as
    // unusable. For a third game without the key, `problem` reads "AllAppsAndroid.plist:
    // list[2].kGameUrlScheme is missing; left out".
    if (found == fields.end() || found->second.getType() != engine::Value::Type::String ||
        found->second.asString().empty()) {
        if (problem) {
            *problem = where + ".kGameUrlScheme is " +
                       (found == fields.end() ? std::string("missing")
                                              : engine::valueToJson(found->second)) +
                       "; left out";
        }
        return {};
    }
    return found->second.asString();
}

}  // namespace

std::vector<std::string> packagesOf(const engine::ValueVector& games) {
    std::vector<std::string> packages;
    for (std::size_t i = 0; i < games.size(); ++i) {
        // No reason is asked for here; buildEntries can report the same games.
        std::string package = packageOf(games[i], i, nullptr);
        if (!package.empty()) {
            packages.push_back(std::move(package));
        }
    }
    return packages;
}

std::vector<Entry> buildEntries(const engine::ValueVector& games,
                                const std::map<std::string, bool>& installed,
                                std::vector<std::string>* problems) {
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < games.size(); ++i) {
        std::string problem;
        std::string package = packageOf(games[i], i, &problem);
        if (package.empty()) {
            if (problems) {
                problems->push_back(problem);
            }
            continue;
        }
        Entry entry;
        // A package was found, so the game is known to be a map.
        const auto& fields = games[i].asValueMap();
        const auto name = fields.find("kGameName");
        entry.name = name != fields.end() &&
                             name->second.getType() == engine::Value::Type::String &&
                             !name->second.asString().empty()
                         ? name->second.asString()
                         : package;
        const auto answer = installed.find(package);
        entry.installed = answer != installed.end() && answer->second;
        // Moved only now, since the name fallback and the lookup above still read it.
        entry.package = std::move(package);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string describe(const std::vector<Entry>& entries) {
    std::string text;
    for (const Entry& entry : entries) {
        // The break goes before every line but the first, so the text has no trailing newline.
        if (!text.empty()) {
            text += "\n";
        }
        text += entry.name + (entry.installed ? ": installed" : ": get it in the store");
    }
    return text;
}

}  // namespace moregames
