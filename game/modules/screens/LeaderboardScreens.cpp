/*
 * Creates the leaderboard dialog and attaches it to the parent, or logs the failure and answers
 * the caller at once.
 */
#include "game/modules/screens/LeaderboardScreens.h"

#include "game/modulecommon/ModuleLog.h"

bool LeaderboardScreens::showLeaderboardPopup(engine::Node* parent, int count,
                                              LeaderboardDialog::DoneCallback done,
                                              LeaderboardDialog::CloseCallback close) {
    // A missing parent is treated like an unreadable layout. The done callback is copied, not
    // moved, because the failure branch still needs it.
    auto dialog = parent ? LeaderboardDialog::create(count, done, std::move(close)) : nullptr;
    if (!dialog) {
        modulecommon::logModuleLine(std::string("leaderboard: ") + LeaderboardDialog::LAYOUT_FILE +
                                    ": the dialog cannot be shown");
        if (done) {
            done(false, "");
        }
        return false;
    }
    parent->addChild(dialog);
    return true;
}
