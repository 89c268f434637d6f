#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/app/ContentLocator.h"
#include "game/app/SlotsOptions.h"

// What the in-process game tests start the game on: the source tree's packaged content and the
// pictures and sounds the build drew.
inline ContentRoots testContentRoots() {
    ContentRoots roots;
    roots.packaged = std::string(SLOTS_SOURCE_DIR) + "/content/";
    roots.generated = std::string(SLOTS_CONTENT_DIR) + "/";
    return roots;
}

// A headless start straight on the machine `level` ("levelN"), seeded when a seed is given.
inline SlotsOptions headlessLevelOptions(const std::string& level,
                                         std::optional<std::uint32_t> seed) {
    SlotsOptions options;
    options.headless = true;
    options.level = level;
    options.levelIndex = std::stoi(level.substr(5));
    options.levelGiven = true;
    options.seed = seed;
    return options;
}
