/*
 * Works in two steps: process() asks which games are installed, and show() turns the answer into a
 * box whose buttons lead to finish(). When the box cannot be made the task completes at once, so
 * the queue is not left waiting.
 */
#include "game/popup/MoreGamesPopupLink.h"

#include <vector>

#include "game/app/ViewManager.h"
#include "game/modulecommon/InstallationDetectionHandler.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/popup/MoreGamesEntries.h"
#include "game/popup/NormalPopup.h"

MoreGamesPopupLink::~MoreGamesPopupLink() {
    // The layer may keep the box after the task is gone, and the box holds only a plain pointer
    // back.
    if (m_popup) {
        m_popup->setDelegate(nullptr);
    }
}

void MoreGamesPopupLink::process() {
    InstallationDetectionHandler* handler = InstallationDetectionHandler::getInstance();
    const std::vector<std::string> packages = moregames::packagesOf(handler->getGamesData());
    if (!handler->shouldShowMoreGames() || packages.empty()) {
        complete();
        return;
    }
    // Not held by the pending query: once the queue has dropped the task, a late answer shows
    // nothing.
    std::weak_ptr<PopUpTask> weak = weak_from_this();
    handler->checkListOfGameInstalled(
        packages, [weak](const std::map<std::string, bool>& installed) {
            if (auto self = std::static_pointer_cast<MoreGamesPopupLink>(weak.lock())) {
                self->show(installed);
            }
        });
}

void MoreGamesPopupLink::show(const std::map<std::string, bool>& installed) {
    // A second answer must not open a second box or revive a completed task.
    if (isCompleted() || m_popup) {
        return;
    }
    std::vector<std::string> problems;
    const auto entries = moregames::buildEntries(
        InstallationDetectionHandler::getInstance()->getGamesData(), installed, &problems);
    for (const std::string& problem : problems) {
        modulecommon::logModuleLine(problem);
    }
    engine::Node* layer = ViewManager::getPopupLayer();
    if (layer && !entries.empty()) {
        m_popup = NormalPopup::createInfoPopup(TITLE, moregames::describe(entries));
    }
    // No layer, no entries and a failed layout all end here.
    if (!m_popup) {
        complete();
        return;
    }
    m_popup->setDelegate(this);
    layer->addChild(m_popup);
}

void MoreGamesPopupLink::onOkButtonPressed(engine::Node*) {
    finish();
}

void MoreGamesPopupLink::onCloseButtonPressed(engine::Node*) {
    finish();
}

void MoreGamesPopupLink::finish() {
    // Completing may drop the queue's last reference, so the task holds itself until the call
    // returns. This needs it to be owned by a shared_ptr.
    std::shared_ptr<PopUpTask> self = shared_from_this();
    if (m_popup) {
        m_popup->setDelegate(nullptr);
    }
    complete();
}
