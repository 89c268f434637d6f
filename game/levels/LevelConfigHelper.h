#pragma once

#include <string>

namespace LevelConfigHelper {

// A later catalogue entry for the same level replaces the earlier one only when the earlier
// one is for "all" platforms and the later one for this device's store ("Android", "Amazon").
bool shouldLevelConfigModelBeUpdated(const std::string& existingPlatform,
                                     const std::string& newPlatform);

// An archive path with no "." after its last "/" names a folder.
bool isDirectory(const std::string& path);

}  // namespace LevelConfigHelper
