#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/slot/LevelData.h"

namespace slotsim {

// The return of a machine worked out without sampling, for game modes whose visible cells are
// drawn independently (one weighted draw per cell) and paid line by line. Figures are in bets
// per spin of the mode (a return of 0.95 is 95 %) and leave out the truncation of each spin's
// coins to whole coins (none with bets that are multiples of 10).

// One row of a tile's pay table: how often it pays per spin and what it adds.
struct ExactPayRow {
    int tileId = 0;
    std::string tileName;
    std::string kind;  // "line", "scatter" or "precise"
    int count = 0;     // the row's count; for a precise pay the cell as reel * 100 + row
    double hitsPerSpin = 0.0;
    double returnPerSpin = 0.0;
};

// One trigger of the mode: how often it fires and what it starts.
struct ExactTrigger {
    int tileId = 0;
    GameMode target = GameMode::Default;
    std::string bonusGame;           // for a bonus game
    double probability = 0.0;        // per spin of the mode
    double expectedFreeSpins = 0.0;  // granted when it fires, from its rows
    // When it starts free spins through a hidden selection: the mean of the offered amounts.
    std::optional<double> hiddenSelectionSpins;
    bool grantsNoFreeSpins = false;  // some row starts free spins with none to play
};

struct ExactMode {
    GameMode mode = GameMode::Default;
    // Empty when the mode was computed; otherwise why not, naming the feature.
    std::string unsupported;
    int reels = 0;
    int winlines = 0;
    int cellStates = 0;  // per cell: tiles (and tiles carrying their multiplier)
    long long lineCombinations = 0;
    double lineReturn = 0.0;     // all winlines together
    double lineHitChance = 0.0;  // one winline pays
    double scatterReturn = 0.0;  // scatter and precise pays
    // Chance that the spin's reels pay anything; only for grids small enough to enumerate.
    std::optional<double> hitFrequency;
    std::vector<ExactPayRow> rows;
    std::vector<ExactTrigger> triggers;

    bool computed() const { return unsupported.empty(); }
    double reelReturn() const { return lineReturn + scatterReturn; }
};

// The whole machine from the paid spin's point of view.
struct ExactMachine {
    std::vector<ExactMode> modes;  // in the level's order
    // Parts of the return per paid spin that the modes above could not give, each named.
    std::vector<std::string> unsupported;
    bool baseComputed = false;
    double baseLines = 0.0;
    double baseScatter = 0.0;

    // Free spins started from the base game.
    bool freeSpinsPresent = false;
    bool freeSpinsComputed = false;
    double freeSpinTriggerChance = 0.0;  // per paid spin
    double freeSpinsGranted = 0.0;       // mean spins a trigger grants
    double retriggerSpinsPerSpin = 0.0;  // mean spins each free spin adds
    bool roundEndless = false;           // a round cannot be expected to end
    double roundLength = 0.0;            // mean spins of a round
    double roundWin = 0.0;               // mean win of a round, in bets
    double freeSpinReturn = 0.0;         // per paid spin

    // Bonus games started from the base game: chance per paid spin by game name.
    std::vector<std::pair<std::string, double>> bonusTriggers;
};

ExactMode computeExactMode(const LevelData& level, GameMode mode);
ExactMachine computeExactMachine(const LevelData& level);

// The largest number of line combinations (cell states to the reel count) worked through.
constexpr long long kMaxLineCombinations = 20'000'000;
// Grids with at most this many combinations get an exact hit frequency.
constexpr long long kMaxGridCombinations = 2'000'000;

}  // namespace slotsim
