#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/ui/ImageView.h"
#include "game/popup/IPopupCallback.h"

namespace engine {
class Button;
class Timeline;
}  // namespace engine

class PlayerProgressManager;

// One level of the main menu's row: the level's picture and, by the level's state, a lock
// overlay with the unlock condition or a download badge. It runs the level's download when
// asked (badge, menu, retry), darkens itself while the download runs, and on the result either
// becomes a plain level button or reports the failure (analytics, "OPEN_DOWNLOAD_FAILURE_POPUP")
// and shows its badge again for another try.
//
// `playerProgress` must outlive the button. The button is rebuilt, never updated, when the
// menu reloads its row. Main thread only.
class LevelButton : public engine::ImageView, public IPopupCallback {
public:
    static constexpr const char* LOCKED_LAYOUT = "LevelButton.csb";
    static constexpr const char* DOWNLOAD_BADGE = "/levelButton/download_badge.png";
    static constexpr int BADGE_Z_ORDER = 5;
    static constexpr float BADGE_Y = 20.0f;
    static constexpr engine::Color3B PROGRESS_TINT{90, 70, 70};

    // `picturePath` is a local file; `gfxPath` the shared picture folder ("gfx/HD").
    // `fallbackPicturePath` (the level's packaged picture) is shown, with a message naming the
    // first, when the first cannot be read or decoded (a damaged download). Null when no
    // picture can be loaded.
    static engine::RefPtr<LevelButton> create(int levelId, const std::string& picturePath,
                                              const std::string& gfxPath,
                                              const PlayerProgressManager& playerProgress,
                                              const std::string& fallbackPicturePath = {});

    int getLevelIndex() const { return m_levelId; }

    void downloadLevelButton();
    void unlockLevelButtonAnimation();
    void startProgressAnimation();
    void stopProgressAnimation();
    void addDownloadObserver();
    void removeDownloadObserver();

    void downloadButtonPressed(engine::Widget* sender, engine::Widget::TouchEventType type);
    void onLevelBundleDownload(engine::EventCustom& event);
    void onRetryLevelBundleDownload(engine::EventCustom& event);

    // What the screen shows, for its tests.
    bool isLocked() const { return m_lockedOverlay != nullptr; }
    engine::Button* getDownloadBadge() const { return m_downloadBadge; }
    bool isListeningForDownloads() const { return m_downloadListener != 0; }
    bool isPlayingLockedAnimation() const { return m_lockedAnimationPlaying; }

    LevelButton() = default;
    using engine::ImageView::init;
    bool init(int levelId, const std::string& picturePath, const std::string& gfxPath,
              const PlayerProgressManager& playerProgress,
              const std::string& fallbackPicturePath = {});

    // The picture shown: the one asked for, or the fallback.
    const std::string& getPicturePath() const { return m_picturePath; }

protected:
    ~LevelButton() override;

private:
    void initializeFullUI();
    void removeDownloadBadge();

    int m_levelId = -1;
    std::string m_picturePath;
    std::string m_gfxPath;
    const PlayerProgressManager* m_playerProgress = nullptr;
    engine::Button* m_downloadBadge = nullptr;  // a child of this button
    engine::Node* m_lockedOverlay = nullptr;    // a child of this button
    engine::RefPtr<engine::Timeline> m_lockedTimeline;
    engine::ListenerId m_downloadListener = 0;
    engine::ListenerId m_retryListener = 0;
    bool m_lockedAnimationPlaying = false;
};
