/*
 * Shows queued message boxes and completes their tasks when they are answered. process() builds a
 * one- or two-button box with the task as its delegate; the button calls all lead to finish(),
 * which runs the confirm or decline hook and then completes. The specific boxes below supply their
 * texts and, for a failed download, a confirm action.
 */
#include "game/popup/MessagePopupLinks.h"

#include <cstdio>

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/app/ViewManager.h"
#include "game/events/CustomEvents.h"
#include "game/popup/NormalPopup.h"

MessagePopupLink::MessagePopupLink(std::string title, std::string text, std::string positive,
                                   std::string negative)
    : m_title(std::move(title)),
      m_text(std::move(text)),
      m_positive(std::move(positive)),
      m_negative(std::move(negative)) {}

// The box may outlive the task on screen, so its pointer back to the task is cleared here.
MessagePopupLink::~MessagePopupLink() {
    if (m_popup) {
        m_popup->setDelegate(nullptr);
    }
}

void MessagePopupLink::process() {
    engine::Node* layer = ViewManager::getPopupLayer();
    if (layer) {
        m_popup = m_negative.empty()
                      ? NormalPopup::createSingleButtonPopup(m_title, m_text, m_positive, true)
                      : NormalPopup::createDoubleButtonPopup(m_title, m_text, m_positive,
                                                             m_negative, true);
    }
    // One test covers both a missing layer and a box that could not be built, so `layer` is known
    // to be set further down.
    if (!m_popup) {
        std::fprintf(stderr, "[popup queue] \"%s\" cannot be shown; skipped\n", m_text.c_str());
        complete();
        return;
    }
    m_popup->setDelegate(this);
    layer->addChild(m_popup);
}

void MessagePopupLink::onOkButtonPressed(engine::Node*) {
    finish(true);
}

void MessagePopupLink::onCancelButtonPressed(engine::Node*) {
    finish(false);
}

void MessagePopupLink::onCloseButtonPressed(engine::Node*) {
    finish(false);
}

// The task must be owned by a shared_ptr, because shared_from_this() throws otherwise. The
// delegate is cleared before the hook runs, so no further button call arrives while the task is
// finishing.
void MessagePopupLink::finish(bool confirmed) {
    // Completing may drop the queue's hold, the last one; we finish this call first.
    std::shared_ptr<PopUpTask> self = shared_from_this();
    if (m_popup) {
        m_popup->setDelegate(nullptr);
    }
    if (confirmed) {
        onConfirmed();
    } else {
        onDeclined();
    }
    complete();
}

DownloadFailPopupLink::DownloadFailPopupLink(int levelId)
    : MessagePopupLink("Download Failed!",
                       "Error Downloading Level. Check your Internet Connectivity. Try and "
                       "Download again?",
                       "YES", "NO"),
      m_levelId(levelId) {}

void DownloadFailPopupLink::onConfirmed() {
    if (auto* director = engine::Director::getInstance()) {
        director->getEventDispatcher().dispatchCustomEvent(
            events::LEVEL_BUNDLE_RETRY_DOWNLOAD_EVENT, engine::payloadFromValue(m_levelId));
    }
}

// The empty last text selects the single-button box.
LeaderboardLoadFailPopupLink::LeaderboardLoadFailPopupLink(const std::string& message)
    : MessagePopupLink("Leaderboard error!", message, "Close", "") {}

UnsupportedLevelPopupLink::UnsupportedLevelPopupLink()
    : MessagePopupLink("", "This level is not currently supported by this game", "Close", "") {}
