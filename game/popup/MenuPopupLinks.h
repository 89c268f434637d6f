#pragma once

#include "game/popup/PopUpTask.h"

class PlayerProgressManager;

// The menu's own popups as queued popups, each completed when its popup is closed.

// The sound settings (the popup reads and stores the volumes through the sound service).
class SettingsPopupLink final : public PopUpTask {
public:
    void process() override;
};

// Free coins (video, offer wall, share); `progress` must outlive the task and its popup.
class FreeCoinsPopupLink final : public PopUpTask {
public:
    explicit FreeCoinsPopupLink(PlayerProgressManager& progress) : m_progress(progress) {}
    void process() override;

private:
    PlayerProgressManager& m_progress;
};
