/*
 * Two string rules for the level code: which duplicate catalogue entry wins, and whether an
 * archive path names a folder.
 */
#include "game/levels/LevelConfigHelper.h"

namespace LevelConfigHelper {

bool shouldLevelConfigModelBeUpdated(const std::string& existingPlatform,
                                     const std::string& newPlatform) {
    return existingPlatform == "all" && (newPlatform == "Android" || newPlatform == "Amazon");
}

// "sounds/" leaves an empty last part and counts as a folder.
bool isDirectory(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return last.find('.') == std::string::npos;
}

}  // namespace LevelConfigHelper
