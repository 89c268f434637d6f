#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Node.h"

class BonusGamesManager;
class LevelAssetsManager;
class LevelManager;
class PlayerProgressManager;

// Knows where each level's folder is (packaged below the content root, or downloaded into the
// writable folder), loads every level's definition and assets, loads a selected level's bonus
// data, and points the engine's search paths at the level being played.
//
// Owned by the composition root for the life of the process; the managers and the event bus
// are borrowed and must outlive it. Main thread only.
class BundleManager {
public:
    static constexpr const char* LEVEL_CONFIG_FILE = "LevelConfig.json";
    static constexpr const char* LEVEL_ASSETS_FILE = "LevelAssetsConfig.json";
    static constexpr const char* GRID_LAYOUT_FILE = "GridLayer.csb";
    // The reel sheet of a level's picture folder ("%d_item.png" frames, reel backgrounds).
    static constexpr const char* LEVEL_SHEET_FILE = "LevelTiles.plist";

    // Listens to "LEVEL_BUNDLE_DOWNLOAD_EVENT" (any result) to reload all levels at the next
    // selection.
    BundleManager(std::string resolutionFolder, LevelManager& levelManager,
                  LevelAssetsManager& levelAssetsManager, PlayerProgressManager& playerProgress,
                  BonusGamesManager& bonusGamesManager, engine::EventDispatcher& events);
    ~BundleManager();
    BundleManager(const BundleManager&) = delete;
    BundleManager& operator=(const BundleManager&) = delete;

    // The folder holding the packaged "levels/" (found next to the executable by the caller).
    // Empty (the default): packaged levels are relative names, found through the search paths.
    void setContentRoot(const std::string& root);
    const std::string& getContentRoot() const { return m_contentRoot; }
    // What refreshes the level catalogue before a reload; LevelConfigHandler's by default.
    void setCatalogueRefresh(std::function<void()> refresh) { m_refreshCatalogue = refresh; }

    void levelConfigPackageUpdated() { m_isLevelPackageUpdated = true; }
    bool isLevelPackageUpdated() const { return m_isLevelPackageUpdated; }

    // Loads every catalogue level's definition and assets. A level whose files are both
    // absent (not downloaded yet) is skipped quietly; a level with one file missing or either
    // file broken is refused with messages naming the file, and the others still load.
    void configureLevels();
    void resetLevels();
    // Messages of the last configureLevels and selectLevel (also written to stderr).
    const std::vector<std::string>& getLoadErrors() const { return m_loadErrors; }
    // Definition and assets both loaded.
    bool isLevelLoaded(int levelId) const;

    // Makes the level current when it can be played: true and "LEVEL_SELECTED"; a level
    // needing a newer game posts "UNSUPPORTED_LEVEL_SELECTED"; a level that is not loaded is
    // refused without an event. Either way false leaves the current level as it was.
    bool selectLevel(int levelId);
    void configureBonusGamesValues(int levelId);

    // Switches the search paths to the current level (its pictures, then its sounds, after
    // the shared folders), loads its reel sheet and returns its grid layout; null, with a
    // message, when the layout cannot be loaded.
    engine::RefPtr<engine::Node> getGridLayer();

    std::string getLevelPathByIndex(int levelId) const;
    std::string getCurrentLevelPath() const;
    std::string getLocalLevelGfxPathByIndex(int levelId) const;
    std::string getLevelGfxPathByIndex(int levelId) const;
    std::string getCurrentLevelGfxPath() const;
    std::string getLevelSfxPathByIndex(int levelId) const;
    std::string getCurrentLevelSfxPath() const;
    std::string getGfxPath() const;
    std::string getLevelButtonImagePath(int levelId) const;
    // The picture packaged with the game, whether or not a downloaded one exists.
    std::string getPackagedLevelButtonImagePath(int levelId) const;

    const std::string& getLevelGfxSearchPath() const { return m_levelGfxSearchPath; }
    const std::string& getLevelSfxSearchPath() const { return m_levelSfxSearchPath; }

private:
    void onLevelConfigPackageUpdate() { m_isLevelPackageUpdated = true; }
    std::string getLocalLevelPathByIndex(int levelId) const;
    void configureLevel(int levelId);
    void report(const std::string& message);

    std::string m_resolutionFolder;
    LevelManager& m_levelManager;
    LevelAssetsManager& m_levelAssetsManager;
    PlayerProgressManager& m_playerProgress;
    BonusGamesManager& m_bonusGamesManager;
    engine::EventDispatcher& m_events;
    engine::ListenerId m_downloadListener = 0;
    std::function<void()> m_refreshCatalogue;

    std::string m_contentRoot;
    std::string m_levelGfxSearchPath;
    std::string m_levelSfxSearchPath;
    bool m_isLevelPackageUpdated = false;
    std::vector<std::string> m_loadErrors;
};
