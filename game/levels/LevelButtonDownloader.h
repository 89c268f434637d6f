#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/levels/LevelConfigModel.h"
#include "game/levels/LevelDownloadContext.h"

namespace engine {
struct HttpResponse;
}

// Fetches a level's button picture when the catalogue entry changed since the stored one or
// the file is gone. Reports once through its callback; the owner may destroy it there.
class LevelButtonDownloader {
public:
    using Callback = std::function<void(int level, bool success)>;

    LevelButtonDownloader(std::shared_ptr<LevelConfigModel> model, LevelDownloadContext context,
                          Callback callback);
    ~LevelButtonDownloader();
    LevelButtonDownloader(const LevelButtonDownloader&) = delete;
    LevelButtonDownloader& operator=(const LevelButtonDownloader&) = delete;

    void downloadLevelButtonGraphics();
    bool isDownloadNeeded() const;
    // Module folder + "Level<i>.png".
    static std::string getLevelButtonGraphicsPath(const std::string& moduleFolder, int level);

private:
    void answered(const engine::HttpResponse& response);
    void report(bool success);

    std::shared_ptr<LevelConfigModel> m_model;
    LevelDownloadContext m_context;
    Callback m_callback;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
