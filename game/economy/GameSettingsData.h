#pragma once

#include <vector>

// The economy as the settings file defines it. The defaults are only a safe stand-in that keeps
// a manager usable when the file could not be read; they are not a designed economy.
struct GameSettingsData {
    long long startingCredits = 0;
    int startingStars = 0;
    float startingXp = 0.0f;
    std::vector<int> validBets{100};
    int betSequenceIncrement = 100;
    std::vector<int> allowedBetsCount{1};
    int betIncrementAfterLevels = 1;
};

// Read by the game but used only by a simulation driver.
struct SimulationSettings {
    long long simulationSpinCount = 0;
    long long simulationBetAmount = 0;
    bool isAutoMaxBetOn = false;
    long long runsTo0CoinsCount = 0;
};
