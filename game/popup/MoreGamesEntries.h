#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/value/Value.h"

// The "more games" entries: the maker's other games of the games list ("AllAppsAndroid.plist",
// InstallationDetectionHandler) with whether each is installed on this device. Headless.
namespace moregames {

struct Entry {
    std::string name;     // "kGameName"; the package when the list has no name
    std::string package;  // "kGameUrlScheme"
    bool installed = false;
};

// The package of every usable game, in list order.
std::vector<std::string> packagesOf(const engine::ValueVector& games);

// One entry per usable game, in list order. A game that is not a map or has no package text is
// left out, with one line in `problems` naming its index, the key and the value; a package the
// host did not answer for counts as not installed.
std::vector<Entry> buildEntries(const engine::ValueVector& games,
                                const std::map<std::string, bool>& installed,
                                std::vector<std::string>* problems = nullptr);

// The popup's text: one line per game, "Name: installed" or "Name: get it in the store".
std::string describe(const std::vector<Entry>& entries);

}  // namespace moregames
