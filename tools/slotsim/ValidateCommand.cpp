/*
 * Checks level folders one after another and prints what is wrong with each, followed by a
 * one-line verdict. A folder's main config is loaded first, into a fresh LevelManager; the asset,
 * grid layout, pay-table and bonus prize checks run only if that load succeeds, because several of
 * them need the loaded level. Their error counts are added up, and a failed load or a sum above
 * zero marks the level as broken. One broken level does not stop the others from being checked.
 */
#include "tools/slotsim/ValidateCommand.h"

#include <filesystem>

#include "engine/json/ConfigReader.h"
#include "game/bonus/BonusGamesManager.h"
#include "game/levels/LevelAssetsParser.h"
#include "game/reels/WinAnimationsManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/LevelParser.h"
#include "tools/slotsim/GridLayoutCheck.h"
#include "tools/slotsim/LevelFolder.h"
#include "tools/slotsim/PayTableCheck.h"
#include "tools/slotsim/RoundLengthCheck.h"

namespace slotsim {

namespace {

// The level's "LevelAssetsConfig.json" when it has one: errors are counted, all are printed.
int checkLevelAssets(const std::string& dir, const LevelManager& levels, std::ostream& out) {
    const std::string path = dir + "/LevelAssetsConfig.json";
    std::error_code ec;
    // The asset file is optional, so a level without one adds no errors.
    if (!std::filesystem::exists(path, ec)) {
        return 0;
    }
    std::string readError;
    auto text = readTextFile(path, readError);
    // A file that exists but cannot be read counts as one error.
    if (!text) {
        out << readError << "\n";
        return 1;
    }
    engine::json::ConfigReport report(path);
    rapidjson::Document document;
    // Asset parsing needs a valid document, so it is skipped when the JSON does not parse; the
    // report is printed either way.
    if (engine::json::parseDocument(*text, document, report)) {
        const WinAnimationsManager winAnimations;  // the names; the catalogue is not needed
        LevelAssetsParser(levels).parseLevelAssetsData(document, winAnimations, report);
    }
    out << report.toString();
    return static_cast<int>(report.errors().size());
}

}  // namespace

int runValidate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << "slotsim validate: name at least one level folder (see slotsim --help)\n";
        return 2;
    }
    int brokenLevels = 0;
    for (const std::string& dir : args) {
        // Options are noticed only when the loop reaches them, so folders named earlier have
        // already been reported when 2 is returned.
        if (dir.rfind("--", 0) == 0) {
            err << "slotsim validate: unknown option " << dir << "\n";
            return 2;
        }
        const std::string path = levelConfigPath(dir);
        std::string readError;
        auto text = readTextFile(path, readError);
        if (!text) {
            out << readError << "\n";
            ++brokenLevels;
            continue;
        }
        engine::json::ConfigReport report(path);
        // Each folder gets its own manager, which is why its level is always loaded and read back
        // at index 0.
        LevelManager levels;
        const bool loaded = levels.load(*text, 0, report);
        if (loaded) {
            const LevelData& level = levels.getLevelData(0);
            // Both priority checks only add warnings. The verdict depends on loaded and
            // bonusErrors, so a level with such a warning can still end as "ok".
            if (!LevelParser::arePrioritiesContiguous(level)) {
                report.warn("Triggers",
                            "the priorities of a mode's triggers are not consecutive "
                            "whole numbers (1, 2, 3, ...)");
            }
            if (!LevelParser::isBonusHigherPriority(level)) {
                report.warn("Triggers",
                            "a bonus-game trigger does not come before the other "
                            "triggers of its mode (give it a smaller Priority)");
            }
            warnAboutEndlessRounds(level, report);
        }
        out << report.toString();
        // The prize files of the level's bonus games and its assets are part of the level.
        int bonusErrors = 0;
        if (loaded) {
            bonusErrors += checkLevelAssets(dir, levels, out);
            bonusErrors += checkGridLayout(dir, levels.getLevelData(0), out);
            bonusErrors += checkPayTable(dir, out);
            BonusGamesManager bonusGames;
            std::vector<std::string> bonusProblems;
            bonusGames.loadForLevel(levels.getLevelData(0), dir + "/", 0, bonusProblems);
            for (const std::string& problem : bonusProblems) {
                out << problem << "\n";
                // Every problem is printed, but one starting with "warning: " adds nothing: two
                // plain problems and one warning raise the count by 2.
                bonusErrors += problem.rfind("warning: ", 0) == 0 ? 0 : 1;
            }
        }
        // Errors in the companion files refuse the level even though its main config loaded; 1
        // asset error and 2 prize errors print "3 errors".
        if (loaded && bonusErrors > 0) {
            ++brokenLevels;
            out << path << ": " << bonusErrors << " error" << (bonusErrors == 1 ? "" : "s")
                << " in its bonus prize, asset, pay-table or grid layout files, level refused\n";
        } else if (loaded) {
            out << path << ": ok\n";
        } else {
            ++brokenLevels;
            out << path << ": " << report.errors().size() << " error"
                << (report.errors().size() == 1 ? "" : "s") << ", level refused\n";
        }
    }
    return brokenLevels == 0 ? 0 : 1;
}

}  // namespace slotsim
