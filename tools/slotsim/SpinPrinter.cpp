/*
 * Turns a finished spin into indented text lines below the spinner's own log. Wins and their coins
 * come from the outcome storage, while expansions, triggers and tension are read from the spinner,
 * so both arguments must describe the same spin. The mode names are the one thing kept between
 * calls.
 */
#include "tools/slotsim/SpinPrinter.h"

#include <string>

#include "game/slot/LevelParser.h"
#include "game/slot/Spinner.h"
#include "tools/slotsim/DemoOutcomeStorage.h"

namespace slotsim {

// The names are built once, on the first call, and being static they keep the returned pointer
// valid afterwards. The cast indexes the array, so its order has to match the numeric values of
// GameMode, and a new mode needs an entry here.
const char* modeName(GameMode mode) {
    static const LevelParser parser;
    static std::string names[4] = {parser.gameModeToString(GameMode::Default),
                                   parser.gameModeToString(GameMode::FreeSpin),
                                   parser.gameModeToString(GameMode::BonusFreeSpin),
                                   parser.gameModeToString(GameMode::BonusGame)};
    return names[static_cast<int>(mode)].c_str();
}

namespace {

// Gives "(0,1) (1,2)" for reel 0 row 1 and reel 1 row 2; an empty list gives an empty string.
std::string positionsText(const std::vector<TilePosition>& positions) {
    std::string text;
    for (const auto& p : positions) {
        if (!text.empty()) {
            text += ' ';
        }
        text += '(';
        text += std::to_string(p.reel);
        text += ',';
        text += std::to_string(p.row);
        text += ')';
    }
    return text;
}

}  // namespace

void printSpin(std::ostream& out, const Spinner& spinner, const DemoOutcomeStorage& outcome) {
    out << spinner.logOutput();
    for (const WinData& win : outcome.getWinDataArray()) {
        out << "  win: " << win.tile->name << " x" << win.matchCount;
        if (win.winlineId >= 0) {
            out << " on line " << win.winlineId;
        } else {
            out << " scattered";
        }
        if (win.multiplier > 1) {
            out << ", multiplier " << win.multiplier;
        }
        out << " at " << positionsText(win.positions) << " pays "
            << DemoOutcomeStorage::coinsForWin(win, outcome.getBet()) << " coins\n";
    }
    for (const ExpandedTile& expanded : spinner.getWinDetector().getExpandedTiles()) {
        out << "  expansion: reel " << expanded.reel << " filled from row " << expanded.row << "\n";
    }
    for (const TriggerTransition& t : spinner.getTriggerDetector().getTriggerTransitions()) {
        out << "  trigger: tile " << t.tileId << " starts " << modeName(t.targetMode);
        // Without action properties the line carries just the tile, mode and priority.
        if (t.actionProperties != nullptr) {
            if (t.actionProperties->freeSpinCount > 0) {
                out << " with " << t.actionProperties->freeSpinCount << " free spins";
            }
            if (!t.actionProperties->bonusGame.empty()) {
                out << " (bonus game " << t.actionProperties->bonusGame << ")";
            }
        }
        out << ", priority " << t.priority << "\n";
    }
    // Reel 0 is a valid start, so a negative position stands for no tension.
    if (spinner.getTensionDetector().getReelPosition() >= 0) {
        out << "  tension from reel " << spinner.getTensionDetector().getReelPosition() << "\n";
    }
}

}  // namespace slotsim
