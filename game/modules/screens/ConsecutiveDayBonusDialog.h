#pragma once

#include <functional>
#include <memory>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "game/modules/ConsecutiveXDayBonusHandler.h"

namespace engine {
class Button;
class Node;
}  // namespace engine

// How many of the maker's other games the device has, and how many there are: the multiplier
// of a multiplier day. `countInstalled` may answer later (or never: the count stays 0).
struct InstalledGamesQuery {
    std::function<void(std::function<void(int count)>)> countInstalled;
    std::function<int()> knownGames;
};

// The seven-day dialog of the daily bonus, "ConsecutiveXDayBonus.csb": the seven boxes with
// their rewards, the days already collected in gold, and one collect button (the back key
// does the same). Collecting acts once: on a multiplier day it hands over to the multiplier
// layer; otherwise the coins fly and, 0.6 s later, `complete` hears the amount of the day the
// dialog was opened for, even if a UTC midnight passed meanwhile. Full screen; swallows every
// touch. Owned by its parent; removes itself. Taken away before its reward was handed over, it
// completes with the day's plain reward, so the caller is never left waiting and no reward is
// lost.
class ConsecutiveDayBonusDialog : public engine::Layer {
public:
    using CompletionCallback = ConsecutiveXDayBonusHandler::CompletionCallback;

    static constexpr const char* LAYOUT_FILE = "ConsecutiveXDayBonus.csb";
    static constexpr const char* SPRITE_SHEET = "consecutiveDay.plist";
    static constexpr const char* COIN_IMAGE = "consecutiveDay_coin.png";
    static constexpr float COMPLETE_DELAY = 0.6f;
    static constexpr float REMOVE_DELAY = 0.1f;
    static constexpr float HAND_OVER_DELAY = 0.5f;

    // Null when the layout cannot be read.
    static engine::RefPtr<ConsecutiveDayBonusDialog> create(const ConsecutiveDayMap& days,
                                                            int dayIndex,
                                                            CompletionCallback complete,
                                                            InstalledGamesQuery installed);

    void collect();
    int getDayIndex() const { return m_dayIndex; }
    int getPendingAmount() const { return m_pendingAmount; }
    int getInstalledCount() const { return *m_installedCount; }
    engine::Button* getCollectButton() const { return m_collectButton; }

    void onEnter() override;
    void onExit() override;

private:
    ConsecutiveDayBonusDialog(const ConsecutiveDayMap& days, int dayIndex,
                              CompletionCallback complete, InstalledGamesQuery installed);
    bool init() override;
    void setDayIndex(int dayIndex);
    void finish(int amount, ConsecutiveDayReward reward, bool multiplierChosen);
    int plainTotal() const;
    ConsecutiveDayReward pendingReward() const;

    ConsecutiveDayMap m_days;
    int m_dayIndex = 0;
    CompletionCallback m_complete;
    InstalledGamesQuery m_installed;
    std::shared_ptr<int> m_installedCount = std::make_shared<int>(0);
    int m_pendingAmount = 0;
    bool m_pendingGems = false;
    bool m_pendingMultiplier = false;
    bool m_collecting = false;
    engine::Node* m_dialog = nullptr;
    engine::Button* m_collectButton = nullptr;
    engine::Button* m_boxes[7] = {};
    engine::ListenerId m_touchSwallower = 0;
};
