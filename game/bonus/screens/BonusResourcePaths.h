#pragma once

#include <string>

// The search paths of a bonus game's own pictures and sounds: a level may ship its own
// resource folder for the game; without one the shared files are used.
namespace bonus_paths {

// Removes every search path that contains `folder`, then appends the level's copy of the
// folder (its resolution subfolder first, then the folder itself) when the level has one,
// else `folder` as it is. `levelPath` ends in "/"; `resolution` is "HDR", "HD" or "SD".
void addSearchPath(const std::string& folder, const std::string& levelPath,
                   const std::string& resolution);
void removeSearchPath(const std::string& folder);

}  // namespace bonus_paths
