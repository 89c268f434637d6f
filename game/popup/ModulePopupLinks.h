#pragma once

#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "game/popup/PopUpTask.h"

namespace engine {
class Node;
}
class PlayerProgressManager;

// Queued popups of the service modules, each opened on the running scene's popup layer through
// its module (whose screens must be installed) and completed when the module says it is over.
// The player progress (owned by the composition root) must outlive the task. Coins a popup
// hands back are added here, once; a module that answers 0 adds nothing.

// A placement ("onLoad", "onExit", ...): posts "ON_PLACEMENT_ENDED" (payload: a std::string*
// with the name, valid during the dispatch), then completes.
class PlacementPopupLink final : public PopUpTask {
public:
    explicit PlacementPopupLink(std::string placementName)
        : m_placementName(std::move(placementName)) {}
    void process() override;
    const std::string& getPlacementName() const { return m_placementName; }

private:
    std::string m_placementName;
};

// The consecutive-day bonus: a coin reward is added to the credits (a gem reward is not).
class DailyBonusPopupLink final : public PopUpTask {
public:
    explicit DailyBonusPopupLink(PlayerProgressManager& progress) : m_progress(progress) {}
    void process() override;

private:
    PlayerProgressManager& m_progress;
};

// The home wheel from the pressed spin-now button: restarts the wheel timer and adds the prize
// (neither when the wheel answered 0, which it does when it could not be shown).
class WheelSpinPopupLink final : public PopUpTask {
public:
    WheelSpinPopupLink(PlayerProgressManager& progress, engine::Node* spinButton);
    void process() override;

private:
    PlayerProgressManager& m_progress;
    engine::RefPtr<engine::Node> m_spinButton;  // kept: the menu may go before the wheel opens
};

// The main coin shop, or the mini shop: coins bought are added with the counting animation.
class MainShopPopupLink final : public PopUpTask {
public:
    explicit MainShopPopupLink(PlayerProgressManager& progress) : m_progress(progress) {}
    void process() override;

private:
    PlayerProgressManager& m_progress;
};

class PurchasePopupLink final : public PopUpTask {
public:
    explicit PurchasePopupLink(PlayerProgressManager& progress) : m_progress(progress) {}
    void process() override;

private:
    PlayerProgressManager& m_progress;
};

// The leaderboard dialog with `count` entries; `result` hears whether it loaded (and why not).
class LeaderboardPopupLink final : public PopUpTask {
public:
    using ResultAction = std::function<void(bool ok, const std::string& message)>;
    LeaderboardPopupLink(unsigned count, ResultAction result)
        : m_count(count), m_result(std::move(result)) {}
    void process() override;

private:
    unsigned m_count;
    ResultAction m_result;
};
