#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/slot/GameModeManager.h"
#include "game/slot/LevelData.h"
#include "game/slot/StickyTileProcessor.h"

// A level's round between two spins, as the player's store keeps it: the game modes (mode,
// free spins left, the transitions on the stack and waiting), the sticky tiles, the coins the
// round has won so far, and a chest selection or bonus game still to come. A level without a
// round stores nothing (an empty text), so stores written before rounds were kept read as
// "no round".
struct RoundState {
    enum class Bonus { None, Pending, Paid };

    GameModeManager::RoundModes modes;
    // Absent: the mode has just started and places its start tiles when it is entered.
    std::optional<std::vector<StickySlotTile>> stickyTiles;
    long long roundWin = 0;  // coins won in the current mode so far
    bool hiddenSelectionPending = false;
    Bonus bonus = Bonus::None;

    GameMode currentMode() const { return modes.currentMode(); }
    // The base game with nothing waiting and no sticky tile: nothing to keep.
    bool isBaseGame() const;
};

// The stored text of a round: compact JSON, e.g.
//   {"mode":"FreeSpin","freeSpinsLeft":7,"roundWin":350,"stack":[{"from":"Default",
//    "trigger":0,"row":0,"tile":9}],"pending":[],"sticky":[{"tile":8,"reel":1,"row":2,
//    "duration":4,"remaining":3}]}
// A transition is named by the trigger row that fired it (the mode whose trigger list holds
// it, the trigger's index and the rule row's index) with the trigger's tile id as a check.
// The base game without sticky tiles is the empty text.
std::string encodeRoundState(const RoundState& state, const LevelData& level);

// Reads a stored round back against the level's definition as it is now. Anything that does
// not fit (not JSON, a mode name the game does not know or the level does not have, a negative
// or absurd count, a trigger or tile that is not in the level, a sticky tile off the grid)
// refuses the whole round: nullopt, and `problem` says which value, e.g.
//   "mode": "Bogus" is not a game mode
// An empty text is the base game.
std::optional<RoundState> decodeRoundState(const std::string& text, const LevelData& level,
                                           std::string* problem);
