#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "game/flow/ILink.h"

namespace engine {
class Node;
}
class BundleManager;
class GameModeManager;
class PlayerProgressManager;

// The level-up celebration of a spin that raised the star level: the new stars, the reward
// and the new maximum bet, and the machine the new stars unlocked with an offer to jump to it.
//
// The reward is already in the player's credits (the player progress pays it when the stars go
// up); this step only shows it: `onCollect` runs when the player collects (the HUD counts up to
// the credits). The jump is offered only between rounds (no game mode running or pending), so a
// free-spin round or a bonus game is never left half played. Choosing it opens the machine as
// the menu does, downloading it first when it is not on the device yet (a loading layer covers
// the wait; a failed download says so); `onLevelChosen(level)` then records the choice and the
// scene switches at the end of the chain. The step ends exactly once: when the celebration
// leaves, or when the chosen machine is ready or failed, or at once when nothing can be shown.
// The pending level-up reward is cleared at that end, or when the step is dropped unfinished
// (the scene went away), so a later spin never celebrates it again.
//
// The managers are borrowed and outlive every chain. Main thread only.
class LevelUpLink : public ILink {
public:
    LevelUpLink(PlayerProgressManager& playerProgress, BundleManager& bundles,
                const GameModeManager& gameModes, int starsBeforeSpin,
                std::function<void()> onCollect, std::function<void(int)> onLevelChosen);
    ~LevelUpLink() override;
    void process() override;

    // The highest level index that the stars `before` kept locked and `after` unlock, among
    // the catalogue's levels; -1 when there is none (index 0 never counts: it is always open).
    static int findNewlyUnlockedLevel(int before, int after);

private:
    void play(int level, int stars);
    void levelReady(int level, bool success);
    // Hands over once and clears the pending reward; nothing when the scene this step was
    // shown on has gone (its chain is dropped with it).
    void finish();
    bool sceneGone() const;

    PlayerProgressManager& m_playerProgress;
    BundleManager& m_bundles;
    const GameModeManager& m_gameModes;
    int m_starsBeforeSpin;
    std::function<void()> m_onCollect;
    std::function<void(int)> m_onLevelChosen;
    engine::RefPtr<engine::Node> m_loadingLayer;
    engine::RefPtr<engine::Node> m_popupLayer;
    bool m_finished = false;
};
