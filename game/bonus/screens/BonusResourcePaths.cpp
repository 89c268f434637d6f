/*
 * Points the file search at one bonus game's resource folder, preferring the copy inside the
 * current level.
 */
#include "game/bonus/screens/BonusResourcePaths.h"

#include <filesystem>
#include <vector>

#include "engine/files/FileUtils.h"

namespace bonus_paths {

void removeSearchPath(const std::string& folder) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    std::vector<std::string> kept;
    for (const std::string& path : files.getSearchPaths()) {
        // A substring match, so the entries of other levels and the resolution subfolders go too.
        if (path.find(folder) == std::string::npos) {
            kept.push_back(path);
        }
    }
    files.setSearchPaths(kept);
}

void addSearchPath(const std::string& folder, const std::string& levelPath,
                   const std::string& resolution) {
    // Clears the paths of the level played before, which would otherwise be searched first.
    removeSearchPath(folder);
    // With an error code the directory checks return false on a failure instead of throwing.
    std::error_code ignored;
    std::string root = folder;
    const std::string perResolution = levelPath + "gfx/" + resolution + "/" + folder;
    if (std::filesystem::is_directory(perResolution, ignored)) {
        root = perResolution;
    } else if (std::filesystem::is_directory(levelPath + folder, ignored)) {
        root = levelPath + folder;
    }
    const std::string sub = resolution == "HDR" ? "/HDR" : resolution == "HD" ? "/HD" : "/SD";
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.addSearchPath(root + sub, false);
    files.addSearchPath(root, false);
}

}  // namespace bonus_paths
