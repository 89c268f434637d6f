/*
 * Decides whether a level's button picture has to be fetched, sends one HTTP request for it and
 * writes the body into the module folder. The catalogue's update stamp goes into the store after
 * the file is written, and the next check compares against it. Early exits, failures and success
 * all end in report, which gives the callback away, so an instance serves one download.
 */
#include "game/levels/LevelButtonDownloader.h"

#include "engine/files/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "engine/storage/KeyValueStore.h"
#include "game/modulecommon/ModuleLog.h"

LevelButtonDownloader::LevelButtonDownloader(std::shared_ptr<LevelConfigModel> model,
                                             LevelDownloadContext context, Callback callback)
    : m_model(std::move(model)), m_context(std::move(context)), m_callback(std::move(callback)) {}

LevelButtonDownloader::~LevelButtonDownloader() {
    *m_alive = false;
}

std::string LevelButtonDownloader::getLevelButtonGraphicsPath(const std::string& moduleFolder,
                                                              int level) {
    return moduleFolder + "Level" + std::to_string(level) + ".png";
}

// The stamps are compared as text, so any differing updatedAt, older or newer, asks for a
// download. With equal stamps a deleted file still does.
bool LevelButtonDownloader::isDownloadNeeded() const {
    if (m_model->getLevelButtonUrl().empty()) {
        return false;
    }
    const int level = m_model->getLevel();
    if (m_context.store->getStringForKey(LevelDownloadKeys::buttonStampKey(level), "") !=
        m_model->getUpdatedAt()) {
        return true;
    }
    return !engine::FileUtils::getInstance().isFileExist(
        getLevelButtonGraphicsPath(m_context.moduleFolder, level));
}

void LevelButtonDownloader::downloadLevelButtonGraphics() {
    // Also taken when the entry has no button address, so success here does not promise a picture
    // on disk.
    if (!isDownloadNeeded()) {
        report(true);
        return;
    }
    if (!m_context.httpClient) {
        report(false);
        return;
    }
    engine::HttpRequest request;
    request.url = m_model->getLevelButtonUrl();
    request.tag = "button";
    request.totalTimeout = m_context.downloadTimeout;
    // The member is the sole owner of the flag, so this weak pointer expires with the downloader
    // and a late answer is dropped.
    std::weak_ptr<bool> alive = m_alive;
    m_context.httpClient->send(std::move(request),
                               [this, alive](const engine::HttpResponse& response) {
                                   if (!alive.expired()) {
                                       answered(response);
                                   }
                               });
}

void LevelButtonDownloader::answered(const engine::HttpResponse& response) {
    const int level = m_model->getLevel();
    // An error page is not a picture: only a complete 2xx answer replaces the stored one.
    if (!response.succeeded || response.body.empty()) {
        modulecommon::logModuleLine(
            "level " + std::to_string(level) +
            " button: " + (response.succeeded ? response.url + ": empty answer" : response.error));
        report(false);
        return;
    }
    auto& files = engine::FileUtils::getInstance();
    std::string error;
    const std::string path = getLevelButtonGraphicsPath(m_context.moduleFolder, level);
    if (!files.createDirectory(m_context.moduleFolder, &error) ||
        !files.writeStringToFile(response.body, path, &error)) {
        modulecommon::logModuleLine("level " + std::to_string(level) + " button: " + error);
        report(false);
        return;
    }
    // The stamp goes last: after a failed request or write the old one stays, and a changed entry
    // is tried again next time.
    m_context.store->setStringForKey(LevelDownloadKeys::buttonStampKey(level),
                                     m_model->getUpdatedAt());
    m_context.store->flush();
    report(true);
}

void LevelButtonDownloader::report(bool success) {
    const int level = m_model->getLevel();
    // Last statement: the owner may destroy this downloader inside the callback.
    Callback callback = std::move(m_callback);
    if (callback) {
        callback(level, success);
    }
}
