/*
 * Brings a level's stored content up to date from three archives that are fetched independently.
 * The two public entry points compare the stored bundle version with the model's and either report
 * success at once or start one request per part. Each answer is checked and parked in m_parts, and
 * finishPart acts as the gate: when the last part is done it unpacks them and sends the single
 * callback. Requests hold a weak pointer to m_alive, so an answer that arrives after this object
 * is gone is dropped.
 */
#include "game/levels/LevelBundleDownloader.h"

#include "engine/archive/ZipExtractor.h"
#include "engine/files/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "engine/storage/KeyValueStore.h"
#include "game/modulecommon/ModuleLog.h"

namespace {

// Indexed by the Part value, so the order must match Graphics, Common, Sounds.
constexpr const char* PART_TAGS[] = {"gfx", "common", "sfx"};

}  // namespace

LevelBundleDownloader::LevelBundleDownloader(std::shared_ptr<LevelConfigModel> model,
                                             LevelDownloadContext context, Callback callback)
    : m_model(std::move(model)), m_context(std::move(context)), m_callback(std::move(callback)) {}

// m_alive has no other owner, so its weak pointers expire when the members are destroyed, and
// pending answers then return without touching this object.
LevelBundleDownloader::~LevelBundleDownloader() {
    *m_alive = false;
}

bool LevelBundleDownloader::isDownloadNeeded(const LevelConfigModel& model,
                                             const engine::KeyValueStore& store) {
    // -1 stands for "nothing stored". With a bundle version of 4, a stored 3 or an absent entry
    // asks for the download and a stored 4 does not.
    const int stored =
        store.getIntegerForKey(LevelDownloadKeys::bundleVersionKey(model.getLevel()), -1);
    return stored == -1 || stored < model.getBundleVersion();
}

bool LevelBundleDownloader::isUpdateNeeded() const {
    const int stored = m_context.store->getIntegerForKey(
        LevelDownloadKeys::bundleVersionKey(m_model->getLevel()), -1);
    return stored < m_model->getBundleVersion();
}

std::string LevelBundleDownloader::getGraphicsFolder() const {
    // moduleFolder is joined without a separator, so it has to end with one. Level 12 with device
    // type "HD" gives moduleFolder + "Level12/gfx/HD/".
    return m_context.moduleFolder + "Level" + std::to_string(m_model->getLevel()) + "/gfx/" +
           m_context.deviceType + "/";
}

std::string LevelBundleDownloader::getCommonFolder() const {
    // This is the level's root folder; the graphics and sounds folders lie inside it.
    return m_context.moduleFolder + "Level" + std::to_string(m_model->getLevel()) + "/";
}

std::string LevelBundleDownloader::getSoundsFolder() const {
    return m_context.moduleFolder + "Level" + std::to_string(m_model->getLevel()) + "/sfx/";
}

std::string LevelBundleDownloader::folderOf(Part part) const {
    switch (part) {
        case Graphics:
            return getGraphicsFolder();
        case Common:
            return getCommonFolder();
        // Sounds leaves the switch for the final return, so the function returns a folder on every
        // path.
        case Sounds:
            break;
    }
    return getSoundsFolder();
}

void LevelBundleDownloader::downloadLevelBundleGraphicsAndSfx() {
    if (isDownloadNeeded(*m_model, *m_context.store) || isUpdateNeeded()) {
        startParts();
        return;
    }
    // With nothing to fetch, the callback runs inside this call, so the owner must be ready for
    // it, and for destroying this object, before calling.
    sendCallback(true);
}

void LevelBundleDownloader::updateLevelBundle() {
    if (isUpdateNeeded()) {
        startParts();
        return;
    }
    sendCallback(true);
}

void LevelBundleDownloader::startParts() {
    // Copies: a part may fail at once and end this downloader before the next one starts.
    const std::string urls[] = {m_model->getLevelBundleUrl(), m_model->getLevelConfigUrl(),
                                m_model->levelSfxUrl};
    // An empty address counts as a finished part. Without this check three of them would pass as a
    // success and store the new version for a level that received nothing.
    if (urls[Graphics].empty() && urls[Common].empty() && urls[Sounds].empty()) {
        modulecommon::logModuleLine("level " + std::to_string(m_model->getLevel()) +
                                    ": no archive addresses; download failed");
        sendCallback(false);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    // After the last request the loop touches only local variables, because that call may already
    // have run the callback and destroyed this object.
    for (int part = Graphics; part <= Sounds; ++part) {
        if (alive.expired()) {
            return;
        }
        request(static_cast<Part>(part), urls[part], PART_TAGS[part]);
    }
}

void LevelBundleDownloader::request(Part part, const std::string& url, const char* tag) {
    if (url.empty()) {
        // A level may come without one of its parts (no sounds, graphics only in the common
        // archive): nothing to fetch for it.
        finishPart(part, true);
        return;
    }
    if (!m_context.httpClient) {
        modulecommon::logModuleLine("level " + std::to_string(m_model->getLevel()) +
                                    ": no HTTP client for the " + tag +
                                    " archive; download failed");
        finishPart(part, false);
        return;
    }
    engine::HttpRequest httpRequest;
    httpRequest.url = url;
    httpRequest.tag = tag;
    httpRequest.totalTimeout = m_context.downloadTimeout;
    std::weak_ptr<bool> alive = m_alive;
    m_context.httpClient->send(std::move(httpRequest),
                               [this, alive, part](const engine::HttpResponse& response) {
                                   if (!alive.expired()) {
                                       partAnswered(part, response);
                                   }
                               });
}

void LevelBundleDownloader::partAnswered(Part part, const engine::HttpResponse& response) {
    const std::string level = "level " + std::to_string(m_model->getLevel());
    // A successful answer with an empty body is a failure too: there is no archive in it to open.
    if (!response.succeeded || response.body.empty()) {
        modulecommon::logModuleLine(
            level + ": " + (response.succeeded ? response.url + ": empty answer" : response.error) +
            "; download failed");
        finishPart(part, false);
        return;
    }
    std::string error;
    auto archive = engine::ZipArchive::openMemory(response.body, response.url, &error);
    if (!archive) {
        modulecommon::logModuleLine(level + ": " + error + "; download failed");
        finishPart(part, false);
        return;
    }
    // Every entry is checked before the archive is kept, so one refused name or symbolic link
    // rejects the whole part while nothing has been written to disk.
    for (const auto& entry : archive->getEntries()) {
        std::string reason = engine::unsafeEntryNameReason(entry.name);
        if (reason.empty() && entry.isSymlink) {
            reason = "symbolic link";
        }
        if (!reason.empty()) {
            modulecommon::logModuleLine(level + ": " + response.url + ": entry \"" + entry.name +
                                        "\" refused (" + reason + "); download failed");
            finishPart(part, false);
            return;
        }
    }
    // The archive must be stored before the part is finished: if this is the last part, finishPart
    // goes straight on to unpackAll, which reads it from here.
    m_parts[part].archive = std::move(archive);
    finishPart(part, true);
}

// Callers return right after this call, since the last part ends in the callback. If graphics
// succeed and common fails while sounds are pending, nothing is reported yet; when sounds arrive,
// allOk is false and unpackAll is not called.
void LevelBundleDownloader::finishPart(Part part, bool ok) {
    m_parts[part].done = true;
    m_parts[part].ok = ok;
    for (const auto& state : m_parts) {
        if (!state.done) {
            return;
        }
    }
    bool allOk = true;
    for (const auto& state : m_parts) {
        allOk = allOk && state.ok;
    }
    sendCallback(allOk && unpackAll());
}

// Parts are unpacked in enum order, and the first error stops the rest. The false result keeps
// sendCallback from storing the new version, so a later check still finds the level outdated.
bool LevelBundleDownloader::unpackAll() {
    auto& files = engine::FileUtils::getInstance();
    for (int part = Graphics; part <= Sounds; ++part) {
        if (!m_parts[part].archive) {
            continue;  // a part the level does not have
        }
        const std::string folder = folderOf(static_cast<Part>(part));
        std::string error;
        if (!files.createDirectory(folder, &error)) {
            modulecommon::logModuleLine("level " + std::to_string(m_model->getLevel()) + ": " +
                                        error);
            return false;
        }
        const auto result = engine::extractZipArchive(*m_parts[part].archive, folder);
        if (!result.ok) {
            modulecommon::logModuleLine("level " + std::to_string(m_model->getLevel()) + ": " +
                                        result.error + "; the stored version stays");
            return false;
        }
    }
    return true;
}

// Ends the download, and m_reported makes a second call do nothing. The version is written and
// flushed before the callback, so the owner already sees the new number there. The level number
// and the callback are held in locals because the members may vanish while the callback runs.
void LevelBundleDownloader::sendCallback(bool success) {
    if (m_reported) {
        return;
    }
    m_reported = true;
    const int level = m_model->getLevel();
    if (success) {
        m_context.store->setIntegerForKey(LevelDownloadKeys::bundleVersionKey(level),
                                          m_model->getBundleVersion());
        m_context.store->flush();
    }
    for (auto& state : m_parts) {
        state.archive.reset();
    }
    // Last statement: the owner may destroy this downloader inside the callback.
    Callback callback = std::move(m_callback);
    if (callback) {
        callback(level, success);
    }
}
