/*
 * Loads what a command needs to run a machine: settings first, then the level, then the bonus
 * prize tables that depend on the level. A failure in either of the first two writes one line and
 * ends the load, while problems with the prizes are only printed.
 */
#include "tools/slotsim/MachineInputs.h"

#include "game/bonus/BonusGamesManager.h"
#include "tools/slotsim/LevelFolder.h"

namespace slotsim {

std::string firstProblem(const engine::json::ConfigReport& report) {
    if (report.errors().empty()) {
        return report.file() + ": cannot be used";
    }
    std::string line = report.errors().front().toString();
    // Three errors give the first one followed by "(and 2 more)"; a single error stands alone.
    if (report.errors().size() > 1) {
        line += " (and " + std::to_string(report.errors().size() - 1) + " more)";
    }
    return line;
}

std::unique_ptr<MachineInputs> loadMachineInputs(const std::string& command,
                                                 const std::string& levelDir,
                                                 const std::string& settingsPath,
                                                 std::ostream& err) {
    // Filled step by step; an early return destroys the partly loaded object, so a caller gets
    // either complete inputs or null.
    auto inputs = std::make_unique<MachineInputs>();
    inputs->levelDir = levelDir;
    std::string readError;
    auto settingsText = readTextFile(settingsPath, readError);
    if (!settingsText) {
        err << command << ": " << readError << "\n";
        return nullptr;
    }
    inputs->settingsText = *settingsText;
    inputs->settings =
        std::make_unique<GameSettingsManager>(GameSettingsData{}, SimulationSettings{});
    engine::json::ConfigReport settingsReport(settingsPath);
    if (!inputs->settings->loadFromText(*settingsText, settingsReport)) {
        err << command << ": " << firstProblem(settingsReport) << "\n";
        return nullptr;
    }
    const std::string levelPath = levelConfigPath(levelDir);
    auto levelText = readTextFile(levelPath, readError);
    if (!levelText) {
        err << command << ": " << readError << "\n";
        return nullptr;
    }
    inputs->levelText = *levelText;
    engine::json::ConfigReport levelReport(levelPath);
    // The level is stored under index 0, the index level() and the prize lookups below also use;
    // they have to change together.
    if (!inputs->levels.load(*levelText, 0, levelReport)) {
        err << command << ": " << firstProblem(levelReport)
            << "; slotsim validate lists every problem\n";
        return nullptr;
    }
    BonusGamesManager bonusGames;
    std::vector<std::string> bonusProblems;
    bonusGames.loadForLevel(inputs->level(), levelDir + "/", 0, bonusProblems);
    for (const std::string& problem : bonusProblems) {
        err << command << ": " << problem << "; the built-in prizes are used\n";
    }
    // The tables are kept as vectors inside the inputs, because the manager that loaded them ends
    // with this function.
    inputs->magiLairData = bonusGames.getMagiLairData(0);
    inputs->pickAnObjectData = bonusGames.getPickAnObjectData(0);
    return inputs;
}

}  // namespace slotsim
