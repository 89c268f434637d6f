/*
 * Plays a level spin by spin and prints what happens, keeping a running total of coins bet and
 * won. The arguments are checked first, then the level is loaded and the random numbers are seeded
 * before any spin. Each spin resets the outcome storage, lets the spinner fill it, prints and
 * books the result, and only then lets the mode manager act on the triggers. That order matters
 * because the mode in force when a spin begins decides whether it is paid.
 */
#include "tools/slotsim/DemoCommand.h"

#include <iomanip>
#include <random>

#include "engine/events/EventDispatcher.h"
#include "game/events/CustomEvents.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"
#include "tools/slotsim/CommandLine.h"
#include "tools/slotsim/DemoOutcomeStorage.h"
#include "tools/slotsim/LevelFolder.h"
#include "tools/slotsim/SpinPrinter.h"

namespace slotsim {
namespace {

struct DemoOptions {
    std::string levelDir;
    unsigned long long spins = 10;
    // Left empty unless --seed is given; runDemo then takes a random one.
    std::optional<std::uint32_t> seed;
    long long bet = 100;
};

std::optional<DemoOptions> parseDemoOptions(const std::vector<std::string>& args,
                                            std::ostream& err) {
    ParsedArguments parsed = parseArguments(args, {"--spins", "--seed", "--bet"});
    if (!parsed.error.empty()) {
        err << "slotsim demo: " << parsed.error << " (see slotsim --help)\n";
        return std::nullopt;
    }
    if (parsed.positional.size() != 1) {
        err << "slotsim demo: name exactly one level folder (see slotsim --help)\n";
        return std::nullopt;
    }
    DemoOptions options;
    options.levelDir = parsed.positional.front();
    for (const auto& [name, value] : parsed.options) {
        auto number = parseCount(value);
        // The seed must fit the 32-bit cast below, so 4294967295 is the last one accepted. A bet
        // of 0 is refused, while --spins 0 is allowed and plays nothing.
        if (!number || (name == "--seed" && *number > 0xffffffffULL) ||
            (name == "--bet" && (*number == 0 || *number > 1'000'000'000'000ULL))) {
            err << "slotsim demo: " << name << " needs a whole number";
            err << (name == "--seed"  ? " from 0 to 4294967295"
                    : name == "--bet" ? " from 1 to 10^12"
                                      : "");
            err << ", got \"" << value << "\"\n";
            return std::nullopt;
        }
        if (name == "--spins") {
            options.spins = *number;
        } else if (name == "--seed") {
            options.seed = static_cast<std::uint32_t>(*number);
        } else {
            // The remaining name is --bet; another value option added to the list above needs its
            // own branch before this one.
            options.bet = static_cast<long long>(*number);
        }
    }
    return options;
}

}  // namespace

int runDemo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto options = parseDemoOptions(args, err);
    if (!options) {
        return 2;
    }
    const std::string path = levelConfigPath(options->levelDir);
    std::string readError;
    auto text = readTextFile(path, readError);
    if (!text) {
        err << readError << "\n";
        return 1;
    }
    engine::json::ConfigReport report(path);
    LevelManager levels;
    if (!levels.load(*text, 0, report)) {
        err << report.toString() << path << ": level refused\n";
        return 1;
    }
    // The seed is printed below even when it was drawn at random, so a run can be repeated by
    // passing it back with --seed.
    const std::uint32_t seed = options->seed.value_or(std::random_device{}());
    RandomNumberGenerator::seed(seed);
    out << "level " << options->levelDir << ", seed " << seed << ", bet " << options->bet << "\n";

    engine::EventDispatcher dispatcher;
    DemoOutcomeStorage outcome;
    GameModeManager modes(dispatcher);
    Spinner spinner(modes, outcome);
    modes.setLevelData(&levels.getLevelData(0));

    long long totalBet = 0;
    long long totalWin = 0;
    for (unsigned long long spin = 1; spin <= options->spins; ++spin) {
        // Read before updateGameMode can change it, so the heading and the charge belong to the
        // mode this spin is played in.
        const GameMode mode = modes.getCurrentGameMode();
        const bool paid = mode == GameMode::Default;
        out << "\nspin " << spin << " (" << modeName(mode);
        if (mode == GameMode::FreeSpin) {
            out << ", " << modes.getFreeSpinsLeft() << " free spins left";
        }
        out << ")\n";
        // Has to come before the spin: it clears the previous outcome and sets the bet that addWin
        // uses to turn wins into coins.
        outcome.spinIsStarting(options->bet);
        spinner.spin();
        printSpin(out, spinner, outcome);
        // Only spins in the default mode cost a bet, but wins of every spin are added, so
        // free-spin wins raise the return on the paid bets.
        totalBet += paid ? options->bet : 0;
        totalWin += outcome.getCurrentSpinWinCredits();
        outcome.spinIsEnded();

        UpdatedTransitions changed =
            modes.updateGameMode(spinner.getTriggerDetector().getTriggerTransitions());
        if (changed.endedTransition) {
            out << "  mode ended: " << modeName(changed.endedTransition->targetMode) << "\n";
        }
        if (changed.startedTransition) {
            out << "  mode started: " << modeName(changed.startedTransition->targetMode);
            if (modes.getCurrentGameMode() == GameMode::FreeSpin) {
                out << " with " << modes.getFreeSpinsLeft() << " free spins";
            }
            out << "\n";
        }
    }
    out << "\n"
        << options->spins << " spins, paid " << totalBet << " coins, won " << totalWin << " coins";
    // With --spins 0 nothing was bet, and the division is left out. Ten paid spins at bet 100 that
    // win 950 coins give 100 * 950 / 1000, printed as 95.00%.
    if (totalBet > 0) {
        out << ", return " << std::fixed << std::setprecision(2)
            << 100.0 * static_cast<double>(totalWin) / static_cast<double>(totalBet) << "%";
    }
    out << "\n";
    return 0;
}

}  // namespace slotsim
