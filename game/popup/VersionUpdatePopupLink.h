#pragma once

#include "game/popup/PopUpTask.h"

// The version update alert as a queued popup: opens VersionUpdateModule::showUpdateAlert on
// the running scene's popup layer; when the alert is over (at once without an update) posts
// "ON_VERSION_UPDATE_ENDED", then completes.
class VersionUpdatePopupLink final : public PopUpTask {
public:
    void process() override;
};
