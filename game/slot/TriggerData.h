/*
 * Plain records that carry a fired trigger from its rule to the pending game mode change, with ids
 * of -1 meaning not set.
 */
#pragma once

#include <memory>
#include <vector>

#include "game/slot/LevelData.h"

struct TriggerData {
    bool triggered = false;
    const ActionProperties* actionProperties = nullptr;  // points into the level definition
    const SlotTile* tile = nullptr;
    // Index into the winlines; stays -1 when the trigger came from a whole-grid count or one exact
    // cell.
    int winlineId = -1;
    std::vector<TilePosition> positions;
};

struct TriggerTransition {
    int tileId = -1;
    int priority = -1;
    GameMode targetMode = GameMode::Default;
    const ActionProperties* actionProperties = nullptr;
    TransitionType transitionType = TransitionType::Direct;
    Trigger::RewardOptions rewardOptions;
};

struct UpdatedTransitions {
    std::shared_ptr<TriggerTransition> startedTransition;
    std::shared_ptr<TriggerTransition> endedTransition;
};
