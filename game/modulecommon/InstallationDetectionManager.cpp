/*
 * Loads the games list from disk and then refreshes it over HTTP, along with a zip archive of
 * icons. init prefers the list in the writable folder, falls back to the packaged one and then
 * starts both downloads, so the games are known before the network answers. A usable downloaded
 * list replaces m_games at once and is found in the writable folder at the next start. Both
 * downloads draw on one retry budget, and an open request or delayed retry holds a reference to
 * the manager.
 */
#include "game/modulecommon/InstallationDetectionManager.h"

#include <memory>

#include "engine/archive/ZipArchive.h"
#include "engine/archive/ZipExtractor.h"
#include "engine/files/FileUtils.h"
#include "engine/files/PropertyList.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "game/modulecommon/ModuleLog.h"

namespace {

void logLine(const std::string& line) {
    modulecommon::logModuleLine("installed games: " + line);
}

}  // namespace

InstallationDetectionManager* InstallationDetectionManager::create(Services services) {
    return new InstallationDetectionManager(std::move(services));
}

InstallationDetectionManager::InstallationDetectionManager(Services services)
    : m_services(std::move(services)) {}

InstallationDetectionManager::~InstallationDetectionManager() = default;

// Callers rely on this check before they use at() for the two keys, which would throw for a
// missing one. "showMoreGames" only has to be present; its type is not looked at.
bool InstallationDetectionManager::isUsableList(const engine::Value& list) {
    const auto& map = list.asValueMap();
    const auto games = map.find("list");
    return list.getType() == engine::Value::Type::Map && games != map.end() &&
           games->second.getType() == engine::Value::Type::Vector && map.count("showMoreGames");
}

void InstallationDetectionManager::init() {
    auto& files = engine::FileUtils::getInstance();
    // Joined without a separator, so the writable folder has to end with its own.
    const std::string written = m_services.writableFolder + LIST_FILE;
    std::string error;
    std::optional<engine::ValueMap> loaded;
    if (files.isFileExist(written)) {
        loaded = files.getValueMapFromFile(written, &error);
        if (!loaded || !isUsableList(engine::Value(*loaded))) {
            // A broken download must not leave the player without the packaged list.
            logLine(written + ": " + (loaded ? "no \"list\" and \"showMoreGames\"" : error) +
                    "; using the packaged list");
            loaded.reset();
        }
    }
    // Reached with nothing loaded either when no list was written yet or when the written one was
    // rejected above.
    if (!loaded) {
        const std::string packaged = files.fullPathForFilename(std::string("config/") + LIST_FILE);
        if (!packaged.empty()) {
            loaded = files.getValueMapFromFile(packaged, &error);
            if (!loaded) {
                logLine(error);
            }
        }
    }
    // Checked again because the packaged list has not been checked yet. If neither list is usable,
    // m_games and m_showMoreGames keep their initial values and the downloads still start.
    if (loaded && isUsableList(engine::Value(*loaded))) {
        m_games = loaded->at("list").asValueVector();
        m_showMoreGames = loaded->at("showMoreGames").asBool();
    }
    // The downloads come after the load, so a downloaded list replaces the stored one and not the
    // other way round.
    downloadIcons();
    downloadList();
}

// One count serves icons and list together, and a success gives nothing back. With a limit of 3,
// two failed icon downloads would leave a single retry for either.
bool InstallationDetectionManager::takeRetry() {
    if (m_retries >= MAX_RETRIES) {
        return false;
    }
    ++m_retries;
    return true;
}

void InstallationDetectionManager::get(
    const std::string& url, const std::string& tag,
    std::function<void(const engine::HttpResponse&)> completion) {
    // Without a client or an address the completion is never called, and neither the count nor the
    // references change.
    if (!m_services.http || m_services.gamesAddress.empty()) {
        return;
    }
    engine::HttpRequest request;
    request.url = url;
    request.tag = tag;
    ++m_inFlight;
    retain();  // an answer may come after the handler let go of the manager
    m_services.http->send(std::move(request), [this, completion = std::move(completion)](
                                                  const engine::HttpResponse& response) {
        // The count drops first, so a retry started inside the completion is counted as a request
        // of its own. release() must stay last: it may drop the final reference, and the
        // completion still uses the manager.
        --m_inFlight;
        completion(response);
        release();
    });
}

void InstallationDetectionManager::downloadIcons() {
    // A device type other than "HDR" and "HD" gets the "-sd.zip" archive.
    std::string suffix = "-sd.zip";
    if (m_services.deviceType == "HDR") {
        suffix = "-hdr.zip";
    } else if (m_services.deviceType == "HD") {
        suffix = "-hd.zip";
    }
    get(m_services.gamesAddress + LIST_NAME + suffix, "icons",
        [this](const engine::HttpResponse& response) { onIcons(response); });
}

void InstallationDetectionManager::onIcons(const engine::HttpResponse& response) {
    std::unique_ptr<engine::ZipArchive> archive;
    std::string error = response.error;
    if (response.succeeded) {
        archive = engine::ZipArchive::openMemory(response.body, response.url, &error);
    }
    // Covers both a failed request, with the response's error, and a body that does not open as an
    // archive, with the error from openMemory.
    if (!archive) {
        logLine("icons: " + error);
        if (takeRetry()) {
            auto retry = [this] { downloadIcons(); };
            // The request's own reference goes as soon as this answer is handled, so the wait
            // needs another one, which `later` releases after the retry has started.
            retain();
            auto later = [this, retry] {
                retry();
                release();
            };
            if (m_services.runAfter) {
                m_services.runAfter(ICON_RETRY_DELAY_SECONDS, later);
            } else if (auto* director = engine::Director::getInstance()) {
                director->getScheduler().scheduleOnce([later](float) { later(); }, this,
                                                      ICON_RETRY_DELAY_SECONDS, "iconRetry");
            } else {
                // With no timer at hand the retry runs at once; takeRetry keeps such a chain from
                // going on without end.
                later();
            }
        }
        return;
    }
    const auto result = engine::extractZipArchive(*archive, m_services.writableFolder);
    if (!result.ok) {
        // Refused as a whole (an entry that would leave the folder, a damaged entry): nothing
        // was written, and the same archive would be refused again.
        logLine("icons: " + result.error);
    }
}

void InstallationDetectionManager::downloadList() {
    get(m_services.gamesAddress + LIST_FILE, "list",
        [this](const engine::HttpResponse& response) { onList(response); });
}

void InstallationDetectionManager::onList(const engine::HttpResponse& response) {
    if (!response.succeeded) {
        logLine("list: " + response.error);
        // Unlike the icons, the list is asked for again without a delay, until the shared budget
        // is used up.
        if (takeRetry()) {
            downloadList();
        }
        return;
    }
    auto& files = engine::FileUtils::getInstance();
    const std::string written = m_services.writableFolder + LIST_FILE;
    std::string error;
    // Stored before it is checked, since the parser reads from a path. init checks the stored file
    // again at the next start.
    if (!files.writeStringToFile(response.body, written, &error)) {
        logLine(error);
        return;
    }
    const auto list = files.getValueMapFromFile(written, &error);
    if (!list) {
        logLine(error);
        return;
    }
    if (!isUsableList(engine::Value(*list))) {
        logLine(written + ": no \"list\" and \"showMoreGames\"; the list in use stays");
        return;
    }
    // The more-games flag keeps its value from the start.
    m_games = list->at("list").asValueVector();
}
