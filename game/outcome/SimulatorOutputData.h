#pragma once

#include <map>
#include <string>

#include "game/outcome/WinHistogram.h"

// Pay-table hits of one tile at one count.
struct TileWinResult {
    std::string tileName;
    int count = 0;
    long long hits = 0;
    long long credits = 0;  // coins
};

// Statistics of one game mode, or of all of them combined. Counters are 64-bit: a designer's
// run can exceed two billion spins.
struct SimulatorOutputData {
    long long spinsCount = 0;
    long long winCount = 0;
    long long triggerCount = 0;
    long long totalBet = 0;
    long long totalWin = 0;
    long long maxWin = 0;
    long long averageWin = 0;
    long long medianWin = 0;
    long long winStdDev = 0;  // truncated toward zero
    double winPerBetSum = 0.0;
    double maxWinPerBet = 0.0;
    double averageWinPerBet = 0.0;
    double medianWinPerBet = 0.0;
    double winPerBetStdDev = 0.0;
    long long winPerBetCount = 0;  // results that had a bet
    // Spins that paid anything, each counted once: its lines, scatters and the bonus games it
    // started together. winCount instead counts every bonus payout as a win of its own.
    long long spinsWithWin = 0;
    WinHistogram winResults;
    // tile id -> pay-table count -> hits
    std::map<int, std::map<int, TileWinResult>> tileWinResults;

    void addWinResult(long long win, long long bet);
    void calculateCommonValues();
    void calculatePerBetValues();
    // Adds another run's raw figures; call calculate*() afterwards.
    void merge(const SimulatorOutputData& other);
};
