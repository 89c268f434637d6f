/*
 * Answers the game's questions about which games are installed, going by a comma-separated build
 * setting and not by a search of the machine. handleMessage builds the set of names afresh for
 * each message and sends its answer through a callback to the game. Its return value only tells
 * whether the method is known.
 */
#include "host/InstallationDetectionService.h"

#include <sstream>

namespace host {
namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Without settings or without the entry the set is empty. "a.b, c.d,,a.b" yields a.b and c.d:
// blanks are trimmed, empty pieces skipped and duplicates merged.
std::set<std::string> InstallationDetectionService::getInstalledPackages() const {
    std::set<std::string> packages;
    const auto setting =
        m_context.settings ? m_context.settings->getValue(INSTALLED_GAMES_SETTING) : std::nullopt;
    if (!setting) {
        return packages;
    }
    std::istringstream list(*setting);
    std::string name;
    while (std::getline(list, name, ',')) {
        if (!trimmed(name).empty()) {
            packages.insert(trimmed(name));
        }
    }
    return packages;
}

bool InstallationDetectionService::handleMessage(const std::string& methodName,
                                                 const engine::ValueMap& parameters) {
    const auto installed = getInstalledPackages();
    if (methodName == "isGameInstalled") {
        const auto package = parameters.find("packageName");
        // A missing name becomes the empty string, which the set never contains, so the answer is
        // false.
        const std::string name = package == parameters.end() ? "" : package->second.asString();
        engine::ValueMap answer;
        answer["isInstalled"] = engine::Value(installed.count(name) > 0);
        answer["packageName"] = engine::Value(name);
        m_context.game.call("isGameInstalledStatus", engine::Value(std::move(answer)));
        return true;
    }
    if (methodName != "checkNumerOfGameInstalled" && methodName != "checkListOfGameInstalled") {
        return false;
    }
    const auto names = parameters.find("packageNames");
    if (names == parameters.end() || names->second.getType() != engine::Value::Type::Vector) {
        m_context.log(methodName + ": \"packageNames\" is not a list; answering for none");
    }
    const engine::ValueVector empty;
    // When the list is absent, the game still gets its reply: a count of 0 or an empty map.
    const auto& packages = names == parameters.end() ? empty : names->second.asValueVector();
    engine::ValueMap answer;
    if (methodName == "checkNumerOfGameInstalled") {
        int count = 0;
        for (const auto& package : packages) {
            // The comparison adds 0 or 1, and repeated names count each time: with a and b
            // installed, asking for a, a, c gives 2.
            count += installed.count(package.asString()) > 0;
        }
        answer["numberOfGamesInstalled"] = engine::Value(count);
        m_context.game.call("numberOfGameInstalledStatus", engine::Value(std::move(answer)));
    } else {
        for (const auto& package : packages) {
            // Keyed by name, so repeated names share one entry: with a installed, asking for a, a,
            // c gives a true and c false.
            answer[package.asString()] = engine::Value(installed.count(package.asString()) > 0);
        }
        m_context.game.call("checkListOfGameInstalledStatus", engine::Value(std::move(answer)));
    }
    return true;
}

}  // namespace host
