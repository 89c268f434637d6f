/*
 * Shows the update alert from the popup queue and reports its end to the rest of the game before
 * letting the queue go on.
 */
#include "game/popup/VersionUpdatePopupLink.h"

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/app/ViewManager.h"
#include "game/events/CustomEvents.h"
#include "game/modulecommon/VersionUpdateModule.h"

void VersionUpdatePopupLink::process() {
    VersionUpdateModule::getInstance()->showUpdateAlert(
        ViewManager::getPopupLayer(), [done = completer()] {
            // Without a director the event is skipped, but the task still completes.
            if (auto* director = engine::Director::getInstance()) {
                director->getEventDispatcher().dispatchCustomEvent(events::ON_VERSION_UPDATE_ENDED);
            }
            done();
        });
}
