#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/economy/GameSettingsManager.h"
#include "game/slot/LevelManager.h"

namespace slotsim {

// A level with its settings and bonus-game prize tables, loaded for one command.
struct MachineInputs {
    std::string levelDir;
    std::unique_ptr<GameSettingsManager> settings;
    LevelManager levels;
    std::vector<std::vector<int>> magiLairData;  // empty: the card game's built-in values
    std::vector<float> pickAnObjectData;         // empty: the built-in multipliers
    std::string levelText;                       // as read, for comparing inputs
    std::string settingsText;

    const LevelData& level() const { return levels.getLevelData(0); }
};

// Loads both files; on failure writes one line, prefixed with `command`, and returns nothing.
// Problems of the bonus-game prize tables are warnings (the built-in prizes are used).
std::unique_ptr<MachineInputs> loadMachineInputs(const std::string& command,
                                                 const std::string& levelDir,
                                                 const std::string& settingsPath,
                                                 std::ostream& err);

// The first problem of a file in one line, with a count of the others.
std::string firstProblem(const engine::json::ConfigReport& report);

}  // namespace slotsim
