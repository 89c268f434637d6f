/*
 * Holds the workbench's help text and hands a command line to the subcommand it names. The first
 * argument is compared with the known names, the remaining ones are passed on, and the
 * subcommand's return value becomes the result. A line that starts with an option is treated as a
 * simulation, so the tests for the help words have to come first. A missing or unknown command
 * gives 2, the status the help text sets aside for a wrong command line.
 */
#include "tools/slotsim/Help.h"

#include "tools/slotsim/DemoCommand.h"
#include "tools/slotsim/ExactCommand.h"
#include "tools/slotsim/ReplayCommand.h"
#include "tools/slotsim/SimulateCommand.h"
#include "tools/slotsim/ValidateCommand.h"

namespace slotsim {

// A const object at namespace scope is local to its file by default; the extern declaration in the
// included header is what lets other files link to this one.
const char* const kHelpText =
    R"(slotsim - the slot machine workbench for game designers

Usage:
  slotsim validate DIR...
      Checks each level folder's LevelConfig.json, its bonus prize files, its
      LevelAssetsConfig.json and its grid layout GridLayer.json (the "slotgrid" reel
      area with a "reelRectN" and its "reel_bg" for every reel), and prints every
      problem with its file and JSON path, for example:
        level1/LevelConfig.json: Tiles[3].Algorithm: unknown algorithm "LeftToRigth" ...
      Warnings (unknown extra flags, trigger priorities that are not consecutive) do not
      refuse a level. Exit status: 0 when every level is sound, 1 when any has an error.

  slotsim demo DIR [--spins N] [--seed S] [--bet B]
      Plays N spins (default 10) of the level in DIR and prints each grid, its wins,
      expansions, triggers and mode changes, then the coins paid and won.
      --seed S   reproduce a run (0 to 4294967295); without it a random seed is printed
      --bet B    coins bet per paid spin (default 100); free spins cost nothing

  slotsim simulate --level DIR --settings FILE [options]
      Measures the machine's return to player over many spins (see below).

  slotsim exact --level DIR --settings FILE [--bet B]
      The return to player worked out without sampling where the machine allows it, split
      into base lines, scatter, free spins and bonus games, with the pay table's rows; the
      parts it cannot work out are named and measured (slotsim exact --help).

  slotsim replay --level DIR --seed S --spin K [--bet B | --settings FILE [--bet-index I]]
      Prints paid spin K (from 1) of the game's run seeded with S, as the game's headless
      play shows it: grid, wins, triggers and mode, with the free spins of its round.

  slotsim --help
      This text.

Exit status 2 means the command line itself was wrong.
)";

int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Without a command the help goes to the error stream, because this is a usage error; asked
    // for by name, it goes to normal output with status 0. This test also makes front() below
    // valid.
    if (args.empty()) {
        err << kHelpText;
        return 2;
    }
    const std::string& command = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        out << kHelpText << "\n" << kSimulateHelpText;
        return 0;
    }
    if (command == "simulate") {
        return runSimulate(rest, out, err);
    }
    // The whole list is passed on, not the rest, since the first argument is itself an option: in
    // "slotsim --level DIR --settings FILE" dropping it would lose "--level". A single dash does
    // not match and ends as an unknown command.
    if (command.rfind("--", 0) == 0) {
        return runSimulate(args, out, err);  // the designers' short form: options only
    }
    if (command == "validate") {
        return runValidate(rest, out, err);
    }
    if (command == "demo") {
        return runDemo(rest, out, err);
    }
    if (command == "exact") {
        return runExact(rest, out, err);
    }
    if (command == "replay") {
        return runReplay(rest, out, err);
    }
    err << "slotsim: unknown command \"" << command << "\" (see slotsim --help)\n";
    return 2;
}

}  // namespace slotsim
