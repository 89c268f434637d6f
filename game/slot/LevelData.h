#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/slot/CompiledMode.h"
#include "game/slot/ExtraFlags.h"
#include "game/slot/PayTables.h"
#include "game/slot/SlotTypes.h"

class IWinRule;
class ITriggerRule;

struct GameModeProperty {
    bool popAndDrop = false;
    std::string bonusGame;
    int freeSpinCount = 0;
};

struct SlotTile {
    int id = 0;
    std::string name;
    std::shared_ptr<IWinRule> winRule;  // null: the tile does not pay
    float probability = 0.0f;
    ExtraflagsContainer extraFlags;
    int maxReward = 0;
    bool isHighestPaying = false;
    // Position in its mode's tile list (level order), set when the level is loaded; lets
    // evaluation keep small per-spin sets of tiles as bit masks. -1 when unknown.
    int indexInMode = -1;
};

struct Trigger {
    struct RewardOptions {
        std::string param;
        std::vector<int> values;
    };

    int tileId = 0;
    int priority = 0;  // smaller numbers are served first
    std::shared_ptr<ITriggerRule> rule;
    GameMode changeGameModeTo = GameMode::Default;
    TransitionType transitionType = TransitionType::Direct;
    RewardOptions rewardOptions;
};

using Winline = std::vector<int>;
using Winlines = std::vector<Winline>;
using RowCounts = std::vector<int>;

// The read-only definition of one machine. Other parts hold pointers into the per-mode
// vectors, which are never resized after loading.
struct LevelData {
    std::string minEngineVersion;
    std::vector<GameMode> gameModes;
    std::map<GameMode, std::shared_ptr<RowCounts>> rowCountsPerReel;
    std::map<GameMode, std::shared_ptr<Winlines>> winlines;
    std::map<GameMode, GameModeProperty> gameModeProperties;
    std::map<GameMode, std::vector<Trigger>> triggers;
    std::map<GameMode, std::vector<SlotTile>> tiles;
    // Each mode's tiles prepared for the spin path, made by the level manager when the level
    // loads (compileModes); a level built by hand has none until someone compiles it.
    std::map<GameMode, CompiledMode> compiledModes;

    bool hasMode(GameMode mode) const { return tiles.count(mode) != 0; }
};
