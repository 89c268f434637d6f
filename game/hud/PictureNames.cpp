#include "game/hud/PictureNames.h"

#include <map>

#include "engine/files/FileUtils.h"

namespace hud_pictures {

std::string resolve(const std::string& name) {
    static std::map<std::string, std::string> resolved;
    auto found = resolved.find(name);
    if (found != resolved.end()) {
        return found->second;
    }
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    std::string picture = name;
    if (!files.isFileExist(name) && files.isFileExist("ui/" + name)) {
        picture = "ui/" + name;
    }
    // Remembered only once found, so a search path added later still counts.
    if (!files.isFileExist(picture)) {
        return name;
    }
    return resolved.emplace(name, picture).first->second;
}

}  // namespace hud_pictures
