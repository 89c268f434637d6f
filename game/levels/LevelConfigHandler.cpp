/*
 * Keeps the level catalogue and drives what follows from it: a backend answer is checked and
 * written to disk, a later load turns the stored list into models, and those models decide menu
 * order, locks and downloads. The static functions work on one lazily created instance that holds
 * the models, the running downloaders and the callers waiting for a level. Device keys have to be
 * set before parsing, because entry addresses are looked up under them. Finished downloads come
 * back through onLevelButtonDownload and onLevelBundleDownload, which drop the downloader, post an
 * event and, for bundles, answer the waiting caller.
 */
#include "game/levels/LevelConfigHandler.h"

#include <algorithm>

#include "engine/events/EventDispatcher.h"
#include "engine/files/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/storage/KeyValueStore.h"
#include "game/events/CustomEvents.h"
#include "game/levels/LevelBundleDownloader.h"
#include "game/levels/LevelButtonDownloader.h"
#include "game/modulecommon/CommonModule.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/RemoteConfigurationCache.h"

namespace {

std::unique_ptr<LevelConfigHandler>& instanceSlot() {
    static std::unique_ptr<LevelConfigHandler> instance;
    return instance;
}

const engine::Value* member(const engine::ValueMap& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

int intOf(const engine::ValueMap& map, const std::string& key, int fallback = 0) {
    const engine::Value* value = member(map, key);
    return value ? value->asInt() : fallback;
}

// A value of another type, such as a number, counts as missing and gives an empty string instead
// of being converted.
std::string textOf(const engine::ValueMap& map, const std::string& key) {
    const engine::Value* value = member(map, key);
    return value && value->getType() == engine::Value::Type::String ? value->asString()
                                                                    : std::string();
}

bool boolOf(const engine::ValueMap& map, const std::string& key) {
    const engine::Value* value = member(map, key);
    return value && value->asBool();
}

// The "url" of an address object; empty when the key holds no map.
std::string addressOf(const engine::ValueMap& map, const std::string& key) {
    const engine::Value* value = member(map, key);
    if (!value || value->getType() != engine::Value::Type::Map) {
        return {};
    }
    return textOf(value->asValueMap(), "url");
}

// Why a catalogue entry names no level the menu could show (empty: it names one). Without this
// check an entry that lost its "level" would be read as level 0 and replace the first machine.
std::string levelIdProblem(const engine::Value& entry) {
    if (entry.getType() != engine::Value::Type::Map) {
        return entry.describe() + " is not a level entry";
    }
    const engine::Value* level = member(entry.asValueMap(), "level");
    if (!level) {
        return "level: missing";
    }
    // The range is tested before the cast, so 1e12 is refused without being converted to an int
    // that cannot hold it. The last comparison refuses fractions: 2.5 becomes 2 and differs, while
    // 3.0 passes as level 3.
    const double number = level->isNumber() ? level->asDouble() : -1.0;
    if (!level->isNumber() || number < 0 || number > 1e6 || number != static_cast<int>(number)) {
        return "level: " + level->describe() + " is not a level number";
    }
    return {};
}

}  // namespace

// Creates the handler on the first call, which may be one of the setters below. After
// destroyInstance the next call builds a fresh one with no wiring, keys or models.
LevelConfigHandler* LevelConfigHandler::getInstance() {
    auto& instance = instanceSlot();
    if (!instance) {
        instance.reset(new LevelConfigHandler());
        instance->init();
    }
    return instance.get();
}

void LevelConfigHandler::destroyInstance() {
    instanceSlot().reset();
}

// The parse handler was given this object's address in getLevelConfigFromParse, so it has to drop
// it before the object goes.
LevelConfigHandler::~LevelConfigHandler() {
    ParseHandler::forgetHandler(this);
}

// The client, store and dispatcher are plain pointers that the handler does not own, so they must
// outlive their use here. A download context copies the client, store and timeout when a download
// starts; a later change leaves running downloads as they are.
void LevelConfigHandler::setHttpClient(engine::HttpClient* client) {
    getInstance()->m_httpClient = client;
}
void LevelConfigHandler::setKeyValueStore(engine::KeyValueStore* store) {
    getInstance()->m_store = store;
}
void LevelConfigHandler::setEventDispatcher(engine::EventDispatcher* dispatcher) {
    getInstance()->m_dispatcher = dispatcher;
}
void LevelConfigHandler::setNotificationScheduler(NotificationScheduler scheduler) {
    getInstance()->m_notificationScheduler = std::move(scheduler);
}
void LevelConfigHandler::setClock(std::function<std::int64_t()> secondsSinceEpoch) {
    getInstance()->m_clock = std::move(secondsSinceEpoch);
}
void LevelConfigHandler::setDownloadTimeout(std::chrono::milliseconds timeout) {
    getInstance()->m_downloadTimeout = timeout;
}

engine::KeyValueStore& LevelConfigHandler::store() const {
    return m_store ? *m_store : engine::KeyValueStore::getInstance();
}

std::int64_t LevelConfigHandler::now() const {
    if (m_clock) {
        return m_clock();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

LevelDownloadContext LevelConfigHandler::downloadContext() const {
    LevelDownloadContext context;
    context.httpClient = m_httpClient;
    context.store = &store();
    context.moduleFolder = engine::FileUtils::getInstance().getWritablePath() + MODULE_FOLDER;
    context.deviceType = m_deviceType;
    context.downloadTimeout = m_downloadTimeout;
    return context;
}

// For "HD" the picture address is read from "LevelButton_HD" and the graphics archive from
// "LevelBundle_HD". The sounds key depends on the platform instead of the device type. Models
// already parsed keep the addresses found under the earlier keys.
void LevelConfigHandler::initializeLevelConfigKeys(const std::string& deviceType) {
    LevelConfigHandler* self = getInstance();
    self->m_deviceType = deviceType;
    self->m_levelButtonKey = "LevelButton_" + deviceType;
    self->m_levelBundleKey = "LevelBundle_" + deviceType;
    self->m_levelSfxKey = "sfx_" + CommonModuleUtils::getDevicePlatform();
}

void LevelConfigHandler::initializeLevelConfig(const std::string& deviceType) {
    initializeLevelConfigKeys(deviceType);
    auto& files = engine::FileUtils::getInstance();
    files.addSearchPath("ModuleLevelConfigResources");
    files.addSearchPath("ModuleLevelConfigResources/Configs");
    getLevelConfigFromParse();
    loadLevelConfig();
    downloadLevelsGraphics();
}

void LevelConfigHandler::getLevelConfigFromParse() {
    ParseHandler::getParseClassData(CLASS_NAME, getInstance());
}

void LevelConfigHandler::downloadNewConfiguration() {
    getLevelConfigFromParse();
}

void LevelConfigHandler::parseDataRetrievedSuccess(const std::string&, const engine::Value& data) {
    // An answer that names no level at all would empty the menu at the next refresh: the
    // stored (or packaged) catalogue stays instead.
    if (data.getType() == engine::Value::Type::Map) {
        const engine::Value* results = member(data.asValueMap(), "results");
        if (results && results->getType() == engine::Value::Type::Vector) {
            const auto& entries = results->asValueVector();
            // An empty list fails this test too. One usable entry is enough to store the whole
            // answer; its bad entries are skipped one by one in parseLevelConfig.
            const bool anyLevel = std::any_of(entries.begin(), entries.end(), [](const auto& e) {
                return levelIdProblem(e).empty();
            });
            if (!anyLevel) {
                modulecommon::logModuleLine(std::string("LevelConfigHandler: ") + CLASS_NAME +
                                            " answer: results: no entry names a level; the "
                                            "stored catalogue is kept");
                return;
            }
        }
    }
    // Refused (and logged) when the answer has no "results" list: the stored file stays.
    modulecommon::storeRemoteConfiguration(std::string(MODULE_FOLDER) + CONFIG_FILE, data);
}

void LevelConfigHandler::parseDataRetrievedFailed(const std::string&) {}

void LevelConfigHandler::loadLevelConfig() {
    const auto configuration = modulecommon::loadRemoteConfiguration(
        std::string(MODULE_FOLDER) + CONFIG_FILE, CONFIG_FILE);
    if (!configuration) {
        modulecommon::logModuleLine(std::string("LevelConfigHandler: no readable ") + CONFIG_FILE +
                                    "; no levels");
        return;
    }
    parseLevelConfig(configuration->configuration);
}

void LevelConfigHandler::refreshLevelConfig() {
    LevelConfigHandler* self = getInstance();
    // Without clearing, parseEntry would take the old models for earlier entries and could refuse
    // the new ones, for example a fresh "all" entry for a known level. The downloader maps are
    // left alone: running downloads hold their own shared model and still block a second one for
    // the same level.
    self->m_levelConfigModels.clear();
    self->m_activeLevelIds.clear();
    loadLevelConfig();
    downloadLevelsGraphics();
}

void LevelConfigHandler::parseLevelConfig(const engine::ValueMap& configuration) {
    LevelConfigHandler* self = getInstance();
    const engine::Value* results = member(configuration, "results");
    if (!results || results->getType() != engine::Value::Type::Vector) {
        modulecommon::logModuleLine(std::string("LevelConfigHandler: ") + CONFIG_FILE +
                                    ": results: missing or not a list; no levels");
        return;
    }
    std::size_t index = 0;
    for (const auto& entry : results->asValueVector()) {
        const std::string problem = levelIdProblem(entry);
        if (!problem.empty()) {
            modulecommon::logModuleLine(std::string("LevelConfigHandler: ") + CONFIG_FILE +
                                        ": results[" + std::to_string(index) + "]: " + problem +
                                        "; skipped");
        } else {
            self->parseEntry(entry.asValueMap());
        }
        ++index;
    }
    auto& ids = self->m_activeLevelIds;
    // Sorting waits until the whole list is read, since a later entry can replace a model and its
    // index. The [] lookup inserts no empty model, because parseEntry stores the model before it
    // lists the id. Level 7 with index 0 comes before level 2 with index 1; equal indexes have no
    // guaranteed order.
    std::sort(ids.begin(), ids.end(), [self](int a, int b) {
        return self->m_levelConfigModels[a]->getLevelIndex() <
               self->m_levelConfigModels[b]->getLevelIndex();
    });
}

void LevelConfigHandler::parseEntry(const engine::ValueMap& entry) {
    const std::string minVersion = textOf(entry, "MinRequiredEngineVersion");
    // An entry for an incompatible engine version leaves no trace, so another entry for the same
    // level can still take the place.
    if (!CommonModule::isVersionCompatible(minVersion)) {
        return;
    }
    auto model = std::make_shared<LevelConfigModel>();
    model->setMinRequiredEngineVersion(minVersion);
    model->setUnlockGemsRequired(intOf(entry, "UnlockGems"));
    model->setUnlockStarsRequired(intOf(entry, "UnlockStars"));
    model->setLevel(intOf(entry, "level"));
    model->setLevelIndex(intOf(entry, "level_index", model->getLevel()));
    model->setBundleVersion(intOf(entry, "bundle_version"));
    model->setIsResourceLocal(boolOf(entry, "isResourceLocal"));
    model->setValidPlatform(textOf(entry, "platform"));
    model->setLevelButtonUrl(addressOf(entry, m_levelButtonKey));
    model->setLevelBundleUrl(addressOf(entry, m_levelBundleKey));
    model->setLevelConfigUrl(addressOf(entry, "LevelBundle_Common"));
    model->levelSfxUrl = addressOf(entry, m_levelSfxKey);
    model->setUpdatedAt(textOf(entry, "updatedAt"));

    const int level = model->getLevel();
    const int days = intOf(entry, "DaysPostInstall");
    std::string message = textOf(entry, "DaysPostInstallMessage");
    if (message.empty()) {
        message = DEFAULT_POST_INSTALL_MESSAGE;
    }

    const auto existing = m_levelConfigModels.find(level);
    // Two "all" entries for one level leave the first in place. Returning here, ahead of the
    // scheduling below, keeps a refused entry from planning a notification or changing the menu.
    if (existing != m_levelConfigModels.end() &&
        !LevelConfigHelper::shouldLevelConfigModelBeUpdated(existing->second->getValidPlatform(),
                                                            model->getValidPlatform())) {
        return;
    }
    const bool shown =
        !(days >= 1 && checkAndSchedulePostInstallNotification(level, days, message));
    // A held-back level is stored all the same: getModel and the download round see it, only the
    // menu list does not.
    m_levelConfigModels[level] = model;
    // Each level once in the menu, also when a later entry replaced an earlier one.
    const auto listed = std::find(m_activeLevelIds.begin(), m_activeLevelIds.end(), level);
    if (shown && listed == m_activeLevelIds.end()) {
        m_activeLevelIds.push_back(level);
    } else if (!shown && listed != m_activeLevelIds.end()) {
        m_activeLevelIds.erase(listed);
    }
}

bool LevelConfigHandler::checkAndSchedulePostInstallNotification(int level, int days,
                                                                 const std::string& message) {
    LevelConfigHandler* self = getInstance();
    // Seconds until the level opens, counted from installation. With days 3, installation at
    // 1000000 and now at 1100000 this is 259200 + 1000000 - 1100000 = 159200, so the level stays
    // hidden and the notification is due in that many seconds. The 64-bit cast comes before the
    // multiplication, which would overflow a 32-bit int from 24856 days on.
    const std::int64_t remaining =
        static_cast<std::int64_t>(days) * 86400 + CommonModule::getGameInstallTime() - self->now();
    if (remaining <= 0) {
        return false;
    }
    // A level whose bundle version is already in the store is shown at once, whatever time
    // remains.
    if (self->store().hasKey(LevelDownloadKeys::bundleVersionKey(level))) {
        return false;
    }
    // Each load that accepts the entry comes here again while the wait lasts, and the key is the
    // same for all levels. Without a scheduler the level is still held back.
    if (self->m_notificationScheduler) {
        self->m_notificationScheduler(POST_INSTALL_NOTIFICATION_KEY, message, remaining, false);
    }
    return true;
}

int LevelConfigHandler::getTotalLevelCount() {
    return static_cast<int>(getInstance()->m_levelConfigModels.size());
}

int LevelConfigHandler::getActiveLevelCount() {
    return static_cast<int>(getInstance()->m_activeLevelIds.size());
}

int LevelConfigHandler::getLevelIdForIndex(int index) {
    const auto& ids = getInstance()->m_activeLevelIds;
    return index >= 0 && index < static_cast<int>(ids.size()) ? ids[static_cast<std::size_t>(index)]
                                                              : -1;
}

// The reference is to the live list: parsing and refreshing change it, and destroyInstance ends
// it. Copy it before calling anything that may do so.
const std::vector<int>& LevelConfigHandler::getActiveLevelIds() {
    return getInstance()->m_activeLevelIds;
}

std::shared_ptr<LevelConfigModel> LevelConfigHandler::getModel(int level) {
    const auto& models = getInstance()->m_levelConfigModels;
    const auto found = models.find(level);
    return found == models.end() ? nullptr : found->second;
}

int LevelConfigHandler::getUnlockStarsRequired(int level) {
    const auto model = getModel(level);
    return model ? model->getUnlockStarsRequired() : 0;
}

int LevelConfigHandler::getUnlockGemsRequired(int level) {
    const auto model = getModel(level);
    return model ? model->getUnlockGemsRequired() : 0;
}

// An unknown level needs 0 stars, so it counts as unlocked for a star count of 0 or more. Gems
// play no part in this test.
bool LevelConfigHandler::isLevelUnlocked(int level, int stars) {
    return stars >= getUnlockStarsRequired(level);
}

bool LevelConfigHandler::isLevelLocal(int level) {
    const auto model = getModel(level);
    return model && model->getIsResourceLocal();
}

bool LevelConfigHandler::isComingSoonEnabled(int level) {
    const auto model = getModel(level);
    return model && model->getLevelConfigUrl().empty() && model->levelSfxUrl.empty() &&
           model->getLevelButtonUrl().empty() && !model->getIsResourceLocal();
}

// Unknown, packaged and coming-soon levels give false, and openAndStartLevel then goes on without
// a download. So false does not say that the content exists.
bool LevelConfigHandler::isLevelBundleDownloadNeeded(int level) {
    const auto model = getModel(level);
    return model && !model->getIsResourceLocal() &&
           LevelBundleDownloader::isDownloadNeeded(*model, getInstance()->store()) &&
           !isComingSoonEnabled(level);
}

std::string LevelConfigHandler::getLocalLevelPathByIndex(int level) {
    return "levels/level" + std::to_string(level) + "/";
}

// For level 3 this ends in "ModuleLevelConfig/Level3/", next to the button picture
// "ModuleLevelConfig/Level3.png".
std::string LevelConfigHandler::getLevelPathByIndex(int level) {
    return engine::FileUtils::getInstance().getWritablePath() + MODULE_FOLDER + "Level" +
           std::to_string(level) + "/";
}

std::string LevelConfigHandler::getLevelButtonGraphicsPath(int level) {
    return LevelButtonDownloader::getLevelButtonGraphicsPath(
        engine::FileUtils::getInstance().getWritablePath() + MODULE_FOLDER, level);
}

bool LevelConfigHandler::discardLevelButtonImage(int level, std::string* error) {
    return engine::FileUtils::getInstance().removeFile(getLevelButtonGraphicsPath(level), error);
}

void LevelConfigHandler::downloadLevelButtonImage(int level) {
    LevelConfigHandler* self = getInstance();
    const auto model = getModel(level);
    // An entry in the downloader map marks a running download, so a second call for the level is
    // dropped until onLevelButtonDownload erases it.
    if (!model || self->m_levelButtonDownloaders.count(level)) {
        return;
    }
    auto& slot = self->m_levelButtonDownloaders[level];
    slot = std::make_unique<LevelButtonDownloader>(
        model, self->downloadContext(),
        [self](int id, bool success) { self->onLevelButtonDownload(id, success); });
    // The picture may need no download, and the report then arrives inside this call and erases
    // the map entry. The downloader is therefore stored before it starts, and slot must not be
    // used after this line.
    slot->downloadLevelButtonGraphics();
}

void LevelConfigHandler::downloadLevelBundle(int level) {
    LevelConfigHandler* self = getInstance();
    const auto model = getModel(level);
    // A running update for the level also counts here. It ends in the same onLevelBundleDownload,
    // so a caller waiting in m_pendingLevelStarts is answered by it.
    if (!model || model->getIsResourceLocal() || self->m_levelBundleDownloaders.count(level)) {
        return;
    }
    auto& slot = self->m_levelBundleDownloaders[level];
    slot = std::make_unique<LevelBundleDownloader>(
        model, self->downloadContext(),
        [self](int id, bool success) { self->onLevelBundleDownload(id, success); });
    slot->downloadLevelBundleGraphicsAndSfx();
}

// Takes the levels whose bundle needs no full download; a bundle still to be fetched is left to
// openAndStartLevel.
void LevelConfigHandler::updateLevelBundleForLevel(int level) {
    LevelConfigHandler* self = getInstance();
    const auto model = getModel(level);
    // Coming-soon levels have nothing to fetch: asking their empty addresses would only
    // report a failed download for every one of them at each start.
    if (!model || model->getIsResourceLocal() || isLevelBundleDownloadNeeded(level) ||
        isComingSoonEnabled(level) || self->m_levelBundleDownloaders.count(level)) {
        return;
    }
    auto& slot = self->m_levelBundleDownloaders[level];
    slot = std::make_unique<LevelBundleDownloader>(
        model, self->downloadContext(),
        [self](int id, bool success) { self->onLevelBundleDownload(id, success); });
    slot->updateLevelBundle();
}

void LevelConfigHandler::downloadLevelsGraphics() {
    // The level ids of the catalogue (they need not be 0..n-1).
    std::vector<int> levels;
    // The ids are copied first because a download can report at once, and a listener to its event
    // may refresh the catalogue and change this map in the middle of the loop. An id that has
    // vanished by then is ignored, as getModel gives null.
    for (const auto& [level, model] : getInstance()->m_levelConfigModels) {
        levels.push_back(level);
    }
    for (const int level : levels) {
        downloadLevelButtonImage(level);
        updateLevelBundleForLevel(level);
    }
}

void LevelConfigHandler::openAndStartLevel(int level, int stars, LockedCallback onLocked,
                                           StartCallback onStart, ReadyCallback onReady) {
    if (!isLevelUnlocked(level, stars) && onLocked) {
        onLocked(level, false);
        return;
    }
    const bool needed = isLevelBundleDownloadNeeded(level);
    if (onStart) {
        onStart(level, needed);
    }
    if (needed) {
        // The callback is stored before the download starts, so that a report made during the call
        // finds it. A second start of the same level replaces the waiting callback.
        getInstance()->m_pendingLevelStarts[level] = std::move(onReady);
        downloadLevelBundle(level);
        return;
    }
    if (onReady) {
        // The last argument is false because nothing was fetched; onLevelBundleDownload passes
        // true there, also when the download failed.
        onReady(level, true, false);
    }
}

bool LevelConfigHandler::isBundleDownloadInProgress(int level) {
    return getInstance()->m_levelBundleDownloaders.count(level) != 0;
}

// Runs inside the downloader's own callback, and erasing the entry destroys that downloader. Doing
// it before the event lets a listener start a new download for the level.
void LevelConfigHandler::onLevelButtonDownload(int level, bool success) {
    m_levelButtonDownloaders.erase(level);
    post(events::LEVEL_BUTTON_DOWNLOAD_EVENT, level, success);
}

void LevelConfigHandler::onLevelBundleDownload(int level, bool success) {
    m_levelBundleDownloaders.erase(level);
    post(events::LEVEL_BUNDLE_DOWNLOAD_EVENT, level, success);
    const auto pending = m_pendingLevelStarts.find(level);
    if (pending != m_pendingLevelStarts.end()) {
        // The entry is taken out before the call, so the callback may open the same level again
        // without its new entry being erased.
        ReadyCallback callback = std::move(pending->second);
        m_pendingLevelStarts.erase(pending);
        if (callback) {
            callback(level, success, true);
        }
    }
}

void LevelConfigHandler::post(const std::string& eventName, int level, bool success) {
    engine::EventDispatcher* dispatcher = m_dispatcher;
    if (!dispatcher) {
        if (auto* director = engine::Director::getInstance()) {
            dispatcher = &director->getEventDispatcher();
        }
    }
    // With neither an injected dispatcher nor a director the event is dropped, but a waiting ready
    // callback is still answered.
    if (!dispatcher) {
        return;
    }
    engine::ValueMap payload;
    payload["level"] = engine::Value(level);
    payload["success"] = engine::Value(success);
    dispatcher->dispatchCustomEvent(eventName, &payload);
}
