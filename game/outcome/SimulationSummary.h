#pragma once

#include <string>

#include "game/outcome/Simulation.h"

// What the run was, for the machine-readable summary.
struct SimulationSummaryContext {
    std::string levelDir;
    std::uint32_t seed = 0;
    int threads = 1;
    long long chunkSpins = 0;
    long long bet = 0;
    bool autoMaxBet = false;
    int ranks = 1;  // processes of the run (threads is per process)
};

// The run as one JSON object: RTP with its 95% confidence interval, hit frequency, spins,
// bets, wins, triggers and the same figures per game mode.
std::string simulationSummaryJson(const SimulationResult& result,
                                  const SimulationSummaryContext& context);

// Writes `text` to `path` through a temporary file renamed over it; false with `error` set.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error);
