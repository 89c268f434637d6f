#pragma once

#include "game/modules/screens/LeaderboardDialog.h"

namespace engine {
class Node;
}

// Opens the leaderboard dialog over LeaderboardHandler (which must be initialised).
class LeaderboardScreens {
public:
    // False, with `done(false, message)`, when the dialog cannot be shown.
    static bool showLeaderboardPopup(engine::Node* parent, int count,
                                     LeaderboardDialog::DoneCallback done,
                                     LeaderboardDialog::CloseCallback close);
};
