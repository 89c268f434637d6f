#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "game/popup/IPopupCallback.h"
#include "game/popup/PopUpTask.h"

class NormalPopup;

// A queued standard message box (NormalPopup) on the running scene's popup layer, with the
// task as its button receiver. The task keeps the popup and detaches itself from it when it is
// destroyed, so a box left on screen after the queue was cleared calls no destroyed task. When
// no box can be shown (no popup layer, no layout) the task completes at once (logged).
class MessagePopupLink : public PopUpTask, public IPopupCallback {
public:
    ~MessagePopupLink() override;
    void process() override;

    void onOkButtonPressed(engine::Node* popup) override;
    void onCancelButtonPressed(engine::Node* popup) override;
    void onCloseButtonPressed(engine::Node* popup) override;

    NormalPopup* getPopup() const { return m_popup.get(); }

protected:
    // What the box shows; one button when `negative` is empty.
    MessagePopupLink(std::string title, std::string text, std::string positive,
                     std::string negative);
    // What a button does before the task completes; nothing by default.
    virtual void onConfirmed() {}
    virtual void onDeclined() {}

private:
    void finish(bool confirmed);

    std::string m_title;
    std::string m_text;
    std::string m_positive;
    std::string m_negative;
    engine::RefPtr<NormalPopup> m_popup;
};

// A level's bundle could not be downloaded: "YES" asks its level button to try again
// ("LEVEL_BUNDLE_RETRY_DOWNLOAD_EVENT" with the level id); "NO" and the close cross post
// nothing, so no level (not even one numbered 0) is downloaded again by a refusal.
class DownloadFailPopupLink final : public MessagePopupLink {
public:
    explicit DownloadFailPopupLink(int levelId);

private:
    void onConfirmed() override;
    int m_levelId;
};

// The leaderboard could not be loaded or posted; `message` says why.
class LeaderboardLoadFailPopupLink final : public MessagePopupLink {
public:
    explicit LeaderboardLoadFailPopupLink(const std::string& message);
};

// The chosen level cannot be played by this version of the game.
class UnsupportedLevelPopupLink final : public MessagePopupLink {
public:
    UnsupportedLevelPopupLink();
};
