/*
 * Binds the main menu's questions about levels to a bundle manager. The picture folder is copied
 * once, while each function keeps a reference to the manager and asks it again on every call, so a
 * level loaded later is seen without new sources.
 */
#include "game/app/MainMenuSources.h"

#include "engine/files/FileUtils.h"
#include "game/levels/BundleManager.h"

MainMenuSources MainMenuSources::fromBundleManager(BundleManager& bundles) {
    MainMenuSources sources;
    sources.gfxPath = bundles.getGfxPath();
    sources.levelButtonImagePath = [&bundles](int level) {
        return bundles.getLevelButtonImagePath(level);
    };
    sources.packagedLevelButtonImagePath = [&bundles](int level) {
        return bundles.getPackagedLevelButtonImagePath(level);
    };
    sources.selectLevel = [&bundles](int level) { return bundles.selectLevel(level); };
    sources.hasBrokenFiles = [&bundles](int level) {
        if (bundles.isLevelLoaded(level)) {
            return false;
        }
        // Both files absent: not downloaded yet, which the button's badge offers.
        const std::string folder = bundles.getLevelPathByIndex(level);
        const engine::FileUtils& files = engine::FileUtils::getInstance();
        // Either file alone is enough: a level that is not loaded but has its config on disk
        // counts as broken even without its assets.
        return files.isFileExist(folder + BundleManager::LEVEL_CONFIG_FILE) ||
               files.isFileExist(folder + BundleManager::LEVEL_ASSETS_FILE);
    };
    return sources;
}
