#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/archive/ZipArchive.h"
#include "game/levels/LevelConfigModel.h"
#include "game/levels/LevelDownloadContext.h"

namespace engine {
struct HttpResponse;
}

// Fetches a level's content as three ZIP archives (graphics, common, sounds) and unpacks them
// into the level's folder. Nothing is unpacked until all three have arrived and passed the
// archive checks, and the stored bundle version moves only when all three were unpacked: a
// failed, cut-off or hostile download leaves the level's previous content and version as
// they were. Reports once through its callback; the owner may destroy it in that callback.
class LevelBundleDownloader {
public:
    using Callback = std::function<void(int level, bool success)>;

    LevelBundleDownloader(std::shared_ptr<LevelConfigModel> model, LevelDownloadContext context,
                          Callback callback);
    ~LevelBundleDownloader();
    LevelBundleDownloader(const LevelBundleDownloader&) = delete;
    LevelBundleDownloader& operator=(const LevelBundleDownloader&) = delete;

    // Fetches the parts when the level's content is missing or outdated.
    void downloadLevelBundleGraphicsAndSfx();
    // Fetches the parts only when the stored version is lower than the catalogue's.
    void updateLevelBundle();

    // The stored version is absent or lower than the model's bundle version.
    static bool isDownloadNeeded(const LevelConfigModel& model, const engine::KeyValueStore& store);
    bool isUpdateNeeded() const;

    // Unpack targets of the three parts.
    std::string getGraphicsFolder() const;
    std::string getCommonFolder() const;
    std::string getSoundsFolder() const;

private:
    enum Part { Graphics = 0, Common = 1, Sounds = 2 };
    struct PartState {
        bool done = false;
        bool ok = false;
        std::unique_ptr<engine::ZipArchive> archive;
    };

    void startParts();
    void request(Part part, const std::string& url, const char* tag);
    void partAnswered(Part part, const engine::HttpResponse& response);
    void finishPart(Part part, bool ok);
    bool unpackAll();
    void sendCallback(bool success);
    std::string folderOf(Part part) const;

    std::shared_ptr<LevelConfigModel> m_model;
    LevelDownloadContext m_context;
    Callback m_callback;
    std::array<PartState, 3> m_parts;
    bool m_reported = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
