#pragma once

#include <string>
#include <vector>

#include "game/outcome/Simulation.h"
#include "tools/slotsim/ExactReturn.h"

namespace slotsim {

// A PAR sheet: the figures a test lab asks for, from a simulation run with the exact figures
// beside them where the machine allows. All returns and wins are in bets.
struct ParRow {
    std::string tile;
    std::string kind;  // "line", "scatter", "precise"
    int count = 0;
    long long hits = 0;
    double hitsPerSpin = 0.0;    // per spin of the mode
    double returnPerSpin = 0.0;  // per spin of the mode
    bool hasExact = false;
    double exactHitsPerSpin = 0.0;
    double exactReturnPerSpin = 0.0;
};

struct ParMode {
    GameMode mode = GameMode::Default;
    long long spins = 0;
    double reelReturnPerSpin = 0.0;  // simulated
    std::string exactStatus;         // "exact" or why not
    double exactReelReturnPerSpin = 0.0;
    std::vector<ParRow> rows;
};

struct ParPart {
    std::string name;
    double simulated = 0.0;
    double halfWidth95 = 0.0;
    bool hasExact = false;
    double exact = 0.0;
};

struct ParInterval {
    long long spins = 0;
    double halfWidth90 = 0.0, halfWidth95 = 0.0, halfWidth99 = 0.0;  // return, in bets
};

struct ParDistribution {
    std::vector<std::pair<std::string, long long>> bins;  // label, count
};

struct ParSheet {
    std::string level;
    std::uint32_t seed = 0;
    long long bet = 0;  // 0: auto max bet
    long long paidSpins = 0;
    long long spins = 0;
    std::vector<ParPart> returnByFeature;  // base lines, scatter, free spins, bonus games, total
    std::vector<std::string> exactUnsupported;
    double paidSpinHitFrequency = 0.0;  // each paid spin once with its free spins and bonuses
    double spinHitFrequency = 0.0;      // each spin once
    double winFrequency = 0.0;          // the report's line: bonus payouts count on their own
    bool hasExactReelHitFrequency = false;
    double exactReelHitFrequency = 0.0;
    double volatility = 0.0;  // standard deviation of a paid spin's win
    double largestWin = 0.0;
    ParDistribution winSizes;  // per paid spin with all it led to
    std::vector<ParInterval> intervals;
    // Free-spin rounds.
    long long freeSpinRounds = 0;
    double freeSpinTriggerFrequency = 0.0;  // per paid spin
    double freeSpinMeanLength = 0.0;
    double freeSpinMeanWin = 0.0;
    ParDistribution freeSpinWins;
    bool hasExactFreeSpins = false;
    double exactFreeSpinTriggerFrequency = 0.0, exactFreeSpinMeanLength = 0.0,
           exactFreeSpinMeanWin = 0.0;
    // Bonus games.
    long long bonusGames = 0;
    double bonusFrequency = 0.0;  // per paid spin
    double bonusMeanPayout = 0.0;
    ParDistribution bonusPayouts;
    std::vector<ParMode> modes;
};

ParSheet buildParSheet(const SimulationResult& result, const LevelData& level,
                       const ExactMachine& exact, const std::string& levelName, std::uint32_t seed,
                       long long bet);

std::string parSheetJson(const ParSheet& sheet);
// Where --par FILE puts its two forms: FILE.json and FILE.html whichever of them is named
// (another name is taken as the JSON file, the page beside it with ".html" added).
std::pair<std::string, std::string> parSheetPaths(const std::string& path);
// A readable page with the same figures and the simulation's plot (`svg`, may be empty).
std::string parSheetHtml(const ParSheet& sheet, const std::string& svg);

}  // namespace slotsim
