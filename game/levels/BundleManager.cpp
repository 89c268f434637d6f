/*
 * Finds each level's folder, reads its two JSON files into the level and asset managers, and moves
 * the game onto a chosen level. A finished download raises a flag and nothing more; the next
 * selectLevel then refreshes the catalogue, empties both managers and loads again before it looks
 * at the requested level. Once a selection has made a level current, getGridLayer points the
 * search paths at that level and loads its sheet and layout, so it must come after selectLevel.
 * Failures in these steps go through report, which keeps them for the caller and prints them.
 */
#include "game/levels/BundleManager.h"

#include <iostream>
#include <set>

#include "engine/files/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/bonus/BonusGamesManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/events/CustomEvents.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/levels/LevelConfigHandler.h"
#include "game/modulecommon/CommonModule.h"
#include "game/slot/LevelManager.h"

BundleManager::BundleManager(std::string resolutionFolder, LevelManager& levelManager,
                             LevelAssetsManager& levelAssetsManager,
                             PlayerProgressManager& playerProgress,
                             BonusGamesManager& bonusGamesManager, engine::EventDispatcher& events)
    : m_resolutionFolder(std::move(resolutionFolder)),
      m_levelManager(levelManager),
      m_levelAssetsManager(levelAssetsManager),
      m_playerProgress(playerProgress),
      m_bonusGamesManager(bonusGamesManager),
      m_events(events),
      m_refreshCatalogue([] { LevelConfigHandler::refreshLevelConfig(); }) {
    // The handler just raises the reload flag, so no level data changes while the event is being
    // dispatched. References from the managers stay usable until the next selectLevel.
    m_downloadListener = m_events.addCustomEventListener(
        events::LEVEL_BUNDLE_DOWNLOAD_EVENT,
        [this](engine::EventCustom&) { onLevelConfigPackageUpdate(); }, 1);
}

BundleManager::~BundleManager() {
    // The listener captures this object, so it has to be gone from the dispatcher before the
    // object is.
    m_events.removeEventListener(m_downloadListener);
}

void BundleManager::setContentRoot(const std::string& root) {
    m_contentRoot = root;
    // Level paths are built by plain concatenation, so the root must end in a slash: "data" is
    // kept as "data/" and level 3 becomes "data/levels/level3/". An empty root stays empty,
    // because a lone slash would turn the relative names into absolute ones.
    if (!m_contentRoot.empty() && m_contentRoot.back() != '/') {
        m_contentRoot += '/';
    }
}

// The list is emptied by configureLevels alone; messages from selectLevel and getGridLayer add up
// behind it until the next reload.
void BundleManager::report(const std::string& message) {
    m_loadErrors.push_back(message);
    std::cerr << message << "\n";
}

// Unloads nothing itself. On a reload selectLevel calls resetLevels first, so that a level whose
// files have disappeared does not stay playable with its old data.
void BundleManager::configureLevels() {
    m_loadErrors.clear();
    // Levels are numbered from 0; a catalogue with gaps in its numbers still has every level
    // it shows in the menu loaded.
    std::set<int> ids(LevelConfigHandler::getActiveLevelIds().begin(),
                      LevelConfigHandler::getActiveLevelIds().end());
    // The set merges the two sources without duplicates: active ids 0, 2 and 7 with a total count
    // of 3 give 0, 1, 2 and 7, loaded in that order.
    for (int i = 0; i < LevelConfigHandler::getTotalLevelCount(); ++i) {
        ids.insert(i);
    }
    for (const int id : ids) {
        if (id >= 0) {
            configureLevel(id);
        }
    }
}

// Loads one level in stages: both files present, both readable, assets parsed, definition parsed,
// a view for each tile, and only then the definition stored. A failure at any stage returns early
// with a message, and from the definition stage on it also removes the assets that were already
// stored.
void BundleManager::configureLevel(int levelId) {
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string folder = getLevelPathByIndex(levelId);
    const std::string configFile = folder + LEVEL_CONFIG_FILE;
    const std::string assetsFile = folder + LEVEL_ASSETS_FILE;
    const bool hasConfig = files.isFileExist(configFile);
    const bool hasAssets = files.isFileExist(assetsFile);
    if (!hasConfig && !hasAssets) {
        return;  // not downloaded yet: it loads after its download
    }
    const std::string refused = "level " + std::to_string(levelId) + " refused";
    // Exactly one of the two files is missing here, and the message names that one.
    if (!hasConfig || !hasAssets) {
        report((hasConfig ? assetsFile : configFile) + ": missing; " + refused);
        return;
    }
    std::string error;
    const auto assetsText = files.getStringFromFile(assetsFile, &error);
    // The definition is not read once the assets have failed, so the error text still belongs to
    // the file that failed first.
    const auto configText =
        assetsText ? files.getStringFromFile(configFile, &error) : std::optional<std::string>();
    if (!assetsText || !configText) {
        report(error + "; " + refused);
        return;
    }
    // Assets first: a level whose definition then fails drops its assets again, so a level
    // is either wholly loaded or not at all.
    engine::json::ConfigReport assetsReport(assetsFile);
    // This stores the assets in the shared manager at once, which is why the later refusals have
    // to call remove.
    const bool assetsLoaded = m_levelAssetsManager.load(*assetsText, levelId, assetsReport);
    for (const auto& warning : assetsReport.warnings()) {
        report("warning: " + warning.toString());
    }
    if (!assetsLoaded) {
        for (const auto& each : assetsReport.errors()) {
            report(each.toString());
        }
        // A failed load stores nothing, so there is nothing to take back before returning.
        report(assetsFile + ": " + refused);
        return;
    }
    // The definition is read aside first: a level is only taken when every part fits.
    LevelManager scratch;
    engine::json::ConfigReport configReport(configFile);
    const bool configLoaded = scratch.load(*configText, levelId, configReport);
    for (const auto& warning : configReport.warnings()) {
        report("warning: " + warning.toString());
    }
    if (!configLoaded) {
        for (const auto& each : configReport.errors()) {
            report(each.toString());
        }
        report(configFile + ": " + refused);
        m_levelAssetsManager.remove(levelId);
        return;
    }
    // The reels draw every tile through its view: a tile without one cannot be shown.
    const LevelAssetsData& assets = m_levelAssetsManager.getLevelAssetsData(levelId);
    for (const auto& [mode, tiles] : scratch.getLevelData(levelId).tiles) {
        for (const SlotTile& tile : tiles) {
            // A tile with id 7 needs an entry with ItemKey 7 under TileViews; a multiplier view
            // for 7 does not count. The first tile without a view ends the check, so one message
            // may stand for several gaps.
            if (assets.tileViews.count(tile.id) == 0) {
                report(assetsFile + ": TileViews: no view with ItemKey " + std::to_string(tile.id) +
                       " for the tile \"" + tile.name + "\"; " + refused);
                m_levelAssetsManager.remove(levelId);
                return;
            }
        }
    }
    // The same text has just loaded into the scratch manager and its messages are already
    // reported, so this second report is dropped to avoid repeating them.
    engine::json::ConfigReport quiet(configFile);
    m_levelManager.load(*configText, levelId, quiet);
}

void BundleManager::resetLevels() {
    m_levelManager.clear();
    m_levelAssetsManager.clear();
}

// Both halves are checked because the two managers are filled separately, the assets before the
// definition.
bool BundleManager::isLevelLoaded(int levelId) const {
    return m_levelManager.hasLevelData(levelId) && m_levelAssetsManager.hasLevelAssetsData(levelId);
}

// Runs the pending reload, then the loaded check, the bonus data and the version check. The
// current level changes after the last of these, so each refusal leaves it untouched.
bool BundleManager::selectLevel(int levelId) {
    if (m_isLevelPackageUpdated) {
        if (m_refreshCatalogue) {
            m_refreshCatalogue();
        }
        // The catalogue is refreshed before this because configureLevels takes its ids and folders
        // from it. The reload covers the whole catalogue, whichever level was asked for.
        resetLevels();
        configureLevels();
        m_isLevelPackageUpdated = false;
    }
    if (!isLevelLoaded(levelId)) {
        report("level " + std::to_string(levelId) +
               " cannot be played: its definition or assets are not loaded");
        return false;
    }
    // Bonus data is loaded before the version check, so it is replaced even when the level then
    // proves unsupported. Its errors are reported but do not stop the selection.
    configureBonusGamesValues(levelId);
    const LevelData& level = m_levelManager.getLevelData(levelId);
    if (!CommonModule::isVersionCompatible(level.minEngineVersion)) {
        m_events.dispatchCustomEvent(events::UNSUPPORTED_LEVEL_SELECTED);
        return false;
    }
    // Set before the event goes out, so a listener that asks for the current level's paths already
    // gets the new level.
    m_playerProgress.setCurrentLevel(levelId);
    m_events.dispatchCustomEvent(events::LEVEL_SELECTED);
    return true;
}

void BundleManager::configureBonusGamesValues(int levelId) {
    if (!m_levelManager.hasLevelData(levelId)) {
        return;
    }
    std::vector<std::string> errors;
    m_bonusGamesManager.loadForLevel(m_levelManager.getLevelData(levelId),
                                     getLevelPathByIndex(levelId), levelId, errors);
    for (const auto& error : errors) {
        report(error);
    }
}

// Works on the level that selectLevel made current. The search paths change before the layout
// loads, so they stay switched to the new level even when null is returned.
engine::RefPtr<engine::Node> BundleManager::getGridLayer() {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string folder = getCurrentLevelPath();
    // Both are empty until the first call, when there is no earlier level to take out.
    if (!m_levelGfxSearchPath.empty() && !m_levelSfxSearchPath.empty()) {
        // The engine keeps full paths: the level's folders are found by their ending.
        files.removeSearchPathsEndingWith(m_levelGfxSearchPath);
        files.removeSearchPathsEndingWith(m_levelSfxSearchPath);
    }
    m_levelGfxSearchPath = getCurrentLevelGfxPath();
    m_levelSfxSearchPath = getCurrentLevelSfxPath();
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    frames.removeUnusedSpriteFrames();
    // After the shared folders: those keep precedence for files of the same name.
    files.addSearchPath(m_levelGfxSearchPath);
    files.addSearchPath(m_levelSfxSearchPath);
    // The reels take their cell size from the sheet's frames, so it must be there before the
    // layout is used. A level without one shows whatever pictures the search paths give.
    const std::string sheet = m_levelGfxSearchPath + LEVEL_SHEET_FILE;
    if (files.isFileExist(sheet)) {
        std::string error;
        // A broken sheet is reported, but the layout is still loaded and returned.
        if (!frames.addSpriteFramesWithFile(sheet, &error)) {
            report(sheet + ": " + error);
        }
    }
    const std::string layout = folder + GRID_LAYOUT_FILE;
    engine::LayoutFile file = engine::LayoutLoader::load(layout);
    if (!file.ok) {
        report(file.message);
        return nullptr;
    }
    return file.root;
}

std::string BundleManager::getLocalLevelPathByIndex(int levelId) const {
    return m_contentRoot + "levels/level" + std::to_string(levelId) + "/";
}

// A packaged level lies under the content root, while a downloaded one has its folder from the
// catalogue. The other path methods build on this choice, except those with "Local" or "Packaged"
// in their names.
std::string BundleManager::getLevelPathByIndex(int levelId) const {
    return LevelConfigHandler::isLevelLocal(levelId)
               ? getLocalLevelPathByIndex(levelId)
               : LevelConfigHandler::getLevelPathByIndex(levelId);
}

std::string BundleManager::getCurrentLevelPath() const {
    return getLevelPathByIndex(m_playerProgress.getCurrentLevel());
}

// With an empty content root and the resolution folder "hd", level 3 gives
// "levels/level3/gfx/hd/".
std::string BundleManager::getLocalLevelGfxPathByIndex(int levelId) const {
    return getLocalLevelPathByIndex(levelId) + "gfx/" + m_resolutionFolder + "/";
}

std::string BundleManager::getLevelGfxPathByIndex(int levelId) const {
    return getLevelPathByIndex(levelId) + "gfx/" + m_resolutionFolder + "/";
}

std::string BundleManager::getCurrentLevelGfxPath() const {
    return getLevelGfxPathByIndex(m_playerProgress.getCurrentLevel());
}

std::string BundleManager::getLevelSfxPathByIndex(int levelId) const {
    return getLevelPathByIndex(levelId) + "sfx/";
}

std::string BundleManager::getCurrentLevelSfxPath() const {
    return getLevelSfxPathByIndex(m_playerProgress.getCurrentLevel());
}

// Unlike the level paths this one has no trailing slash, so a caller must add it before a file
// name.
std::string BundleManager::getGfxPath() const {
    return "gfx/" + m_resolutionFolder;
}

// A downloaded picture wins over the packaged one. The packaged path is returned without checking
// that its file exists.
std::string BundleManager::getLevelButtonImagePath(int levelId) const {
    const std::string downloaded = LevelConfigHandler::getLevelButtonGraphicsPath(levelId);
    if (engine::FileUtils::getInstance().isFileExist(downloaded)) {
        return downloaded;
    }
    return getPackagedLevelButtonImagePath(levelId);
}

std::string BundleManager::getPackagedLevelButtonImagePath(int levelId) const {
    return getLocalLevelGfxPathByIndex(levelId) + "level_button.png";
}
