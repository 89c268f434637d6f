#pragma once

#include <functional>
#include <string>

class BundleManager;

// What the main menu needs from the level bundles. The composition root fills it from its
// bundle manager; tests from real files. Every function must stay callable while the menu
// lives.
struct MainMenuSources {
    // The shared picture folder, "gfx/" + the resolution folder ("gfx/HD").
    std::string gfxPath;
    // The level's button picture: the downloaded one when it exists, else the packaged one.
    std::function<std::string(int level)> levelButtonImagePath;
    // The level's packaged button picture, shown when the downloaded one cannot be decoded.
    // Empty: no fallback.
    std::function<std::string(int level)> packagedLevelButtonImagePath;
    // Makes the level current when it can be played (posting "LEVEL_SELECTED"); false when it
    // cannot, and the current level is unchanged.
    std::function<bool(int level)> selectLevel;
    // True when the level's files are there but could not be loaded (the loader has reported
    // which file and why): the level is left out of the menu. Empty: every level is shown.
    std::function<bool(int level)> hasBrokenFiles;

    // The game's own: pictures, selection and load state from the level bundles, which must
    // outlive the menu. A level with a file of its folder present but not loaded is broken.
    static MainMenuSources fromBundleManager(BundleManager& bundles);
};
