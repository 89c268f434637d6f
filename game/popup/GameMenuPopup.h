#pragma once

#include "game/popup/MenuPopup.h"

class BundleManager;
class PlayerProgressManager;

// The in-level menu, "GameMenuPopup.csb": sound settings, the pay table of the level being
// played, the leaderboard, back to the main menu and the shop, each through its event.
// `bundles` (the current level's folder) and `progress` (the bet the pay table is shown for)
// must outlive the popup.
class GameMenuPopup : public MenuPopup {
public:
    static constexpr const char* LAYOUT_FILE = "GameMenuPopup.csb";
    static constexpr int LEADERBOARD_ROWS = 100;

    static engine::RefPtr<GameMenuPopup> create(const BundleManager& bundles,
                                                const PlayerProgressManager& progress);

private:
    GameMenuPopup(const BundleManager& bundles, const PlayerProgressManager& progress)
        : m_bundles(bundles), m_progress(progress) {}
    bool init() override;
    void onBackKey() override { close(); }
    void close();
    void openPayTable();

    const BundleManager& m_bundles;
    const PlayerProgressManager& m_progress;
};
