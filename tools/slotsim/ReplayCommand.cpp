/*
 * Replays a seeded run of one level up to a chosen paid spin and prints that spin with the free
 * spins of its round. The arguments become a ReplayOptions, the bet comes from them or from the
 * settings' ladder, and the level is loaded before the generator is seeded. The spinner, the mode
 * manager and the outcome storage then work as one chain: a spin fills the grid and the outcome,
 * its triggers feed the mode manager, and the resulting mode decides whether another free spin
 * follows. Earlier rounds go through the same calls without printing, because the state and the
 * draws they leave behind determine the chosen spin.
 */
#include "tools/slotsim/ReplayCommand.h"

#include <algorithm>
#include <optional>

#include "engine/events/EventDispatcher.h"
#include "game/economy/GameSettingsManager.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"
#include "tools/slotsim/CommandLine.h"
#include "tools/slotsim/DemoOutcomeStorage.h"
#include "tools/slotsim/LevelFolder.h"
#include "tools/slotsim/SpinPrinter.h"

namespace slotsim {

const char* const kReplayHelpText =
    R"(slotsim replay --level DIR --seed S --spin K [options]

Prints paid spin K of a run of the level in DIR whose slot generator was seeded with S, the
spin the game's headless play (slots --headless --level ... --seed S) shows as spin K: its
grid, wins with their coins, expansions, triggers and mode changes, then the free spins of
its round. Spins are numbered as the game prints them: paid spins, counted from 1; the free
spins a paid spin leads to belong to it. Every spin is played as the game plays it (the reel
strips are filled after each spin, which draws from the same generator), so the spins before
K must be played too.

  --level DIR        level folder holding LevelConfig.json (required)
  --seed S           the seed of the run, 0 to 4294967295 (required)
  --spin K           the paid spin to show, from 1 (required)
  --bet B            coins bet per paid spin; only the coins shown depend on it
  --settings FILE    the game settings; with it and without --bet the bet is the one of a
                     new player, or the one at --bet-index
  --bet-index I      the player's bet, 0 = the smallest of the bets open at --stars
  --stars N          the player's star level for --bet-index (default: a new player's)
  --hidden-choice C  the chest the player opens in a hidden selection, 1 to 5 (default 1);
                     the free spins it gives decide which spins follow
  --help             this text
)";

namespace {

// The optional members tell "not given" from a given 0, which is valid for the seed, the bet index
// and the stars. The spin needs no optional: its accepted range starts at 1, so 0 means it is
// missing.
struct ReplayOptions {
    std::string levelDir;
    std::optional<std::uint32_t> seed;
    unsigned long long spin = 0;
    std::optional<long long> bet;
    std::string settingsPath;
    std::optional<int> betIndex;
    std::optional<int> stars;
    int hiddenChoice = 1;
    bool help = false;
};

// A round that never ends must not hang the tool.
constexpr long long kMaxFreeSpinsPerRound = 1'000'000;

std::optional<ReplayOptions> parseReplayOptions(const std::vector<std::string>& args,
                                                std::string& error) {
    // The first list holds the options that take a value, the second the bare flags. A new option
    // must be added here and also handled in the loop below, whose last branches take whatever
    // name is left.
    const std::optional<ParsedArguments> parsed =
        parseOptionsOnly(args,
                         {"--level", "--seed", "--spin", "--bet", "--settings", "--bet-index",
                          "--stars", "--hidden-choice"},
                         {"--help", "-h"}, error);
    if (!parsed) {
        return std::nullopt;
    }
    ReplayOptions options;
    for (const auto& [name, value] : parsed->options) {
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        // This takes the two path options, so whatever passes this point is a number.
        if (takeMachineOption(name, value, options.levelDir, options.settingsPath)) {
            continue;
        }
        struct Range {
            unsigned long long min, max;
        };
        // The limits also keep the narrowing casts below lossless: a seed fits 32 bits, and the
        // last arm, for --bet-index and --stars, stays within an int.
        const Range range = name == "--seed"            ? Range{0, 0xffffffffULL}
                            : name == "--spin"          ? Range{1, 1'000'000'000ULL}
                            : name == "--bet"           ? Range{1, 1'000'000'000ULL}
                            : name == "--hidden-choice" ? Range{1, 5}
                                                        : Range{0, 100'000};
        auto number = parseCountOption(name, value, range.min, range.max, error);
        if (!number) {
            return std::nullopt;
        }
        if (name == "--seed") {
            options.seed = static_cast<std::uint32_t>(*number);
        } else if (name == "--spin") {
            options.spin = *number;
        } else if (name == "--bet") {
            options.bet = static_cast<long long>(*number);
        } else if (name == "--bet-index") {
            options.betIndex = static_cast<int>(*number);
        } else if (name == "--stars") {
            options.stars = static_cast<int>(*number);
        } else {
            options.hiddenChoice = static_cast<int>(*number);
        }
    }
    // Help is answered before the required options are checked, so --help works on its own.
    if (options.help) {
        return options;
    }
    // The message names the first missing option in the order level, seed, spin.
    if (options.levelDir.empty() || !options.seed || options.spin == 0) {
        error = options.levelDir.empty() ? "--level DIR is required"
                : !options.seed          ? "--seed S is required"
                                         : "--spin K is required";
        return std::nullopt;
    }
    // A fixed bet never consults the ladder, so an index or a star level beside it would have no
    // effect; the combination is refused instead of ignored. --stars alone triggers this too.
    if (options.bet && (options.betIndex || options.stars)) {
        error = "--bet and --bet-index exclude each other; give one";
        return std::nullopt;
    }
    if ((options.betIndex || options.stars) && options.settingsPath.empty()) {
        error = "--bet-index needs --settings FILE for the bets";
        return std::nullopt;
    }
    // From here on a missing bet implies a settings path, which runReplay relies on when it calls
    // betFromSettings.
    if (!options.bet && options.settingsPath.empty()) {
        error = "give --bet B, or --settings FILE for the bet of the player";
        return std::nullopt;
    }
    return options;
}

// The bet from the settings' ladder; nothing (and `error`) when the index is not on it.
std::optional<long long> betFromSettings(const ReplayOptions& options, std::string& error) {
    std::string readError;
    auto text = readTextFile(options.settingsPath, readError);
    if (!text) {
        error = readError;
        return std::nullopt;
    }
    // The manager starts from empty data, so the bets and the starting values come from what
    // loadFromText makes of the file.
    GameSettingsManager settings(GameSettingsData{}, SimulationSettings{});
    engine::json::ConfigReport report(options.settingsPath);
    if (!settings.loadFromText(*text, report)) {
        // A refusal need not have left an entry in the report, so front() is only read after the
        // check for an empty list.
        error = report.errors().empty() ? options.settingsPath + ": cannot be used"
                                        : report.errors().front().toString();
        return std::nullopt;
    }
    // Each default stands alone: --stars 5 without --bet-index takes the settings' starting index,
    // but among the bets open at 5 stars.
    const int stars = options.stars.value_or(settings.getStartingStars());
    const std::vector<int> bets = settings.getValidBetsForPlayerStarLevel(stars);
    const int index = options.betIndex.value_or(settings.getStartingBetIndex());
    // The index may come from the settings and not from the checked option, so a negative one is
    // tested for as well, before the cast to an unsigned type below.
    if (bets.empty() || index < 0 || index >= static_cast<int>(bets.size())) {
        error = "--bet-index " + std::to_string(index) + " is not one of the " +
                std::to_string(bets.size()) + " bets open at " + std::to_string(stars) + " stars";
        return std::nullopt;
    }
    return bets[static_cast<std::size_t>(index)];
}

}  // namespace

// Bad options and unusable settings give 2, an unreadable or refused level gives 1; nothing is
// played in either case.
int runReplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    auto options = parseReplayOptions(args, error);
    if (!options) {
        err << "slotsim replay: " << error << " (see slotsim replay --help)\n";
        return 2;
    }
    if (options->help) {
        out << kReplayHelpText;
        return 0;
    }
    // The 0 is only a placeholder: without --bet it is replaced by the ladder's bet before any
    // spin.
    long long bet = options->bet.value_or(0);
    if (!options->bet) {
        auto fromSettings = betFromSettings(*options, error);
        if (!fromSettings) {
            err << "slotsim replay: " << error << "\n";
            return 2;
        }
        bet = *fromSettings;
    }
    const std::string path = levelConfigPath(options->levelDir);
    auto text = readTextFile(path, error);
    if (!text) {
        err << "slotsim replay: " << error << "\n";
        return 1;
    }
    engine::json::ConfigReport report(path);
    LevelManager levels;
    if (!levels.load(*text, 0, report)) {
        err << report.toString() << path << ": level refused\n";
        return 1;
    }

    // The generator is seeded through its class and not through an object handed to the spinner,
    // so any other draw in this process between here and spin K would shift the result.
    RandomNumberGenerator::seed(*options->seed);
    engine::EventDispatcher dispatcher;
    DemoOutcomeStorage outcome;
    GameModeManager modes(dispatcher);
    Spinner spinner(modes, outcome);
    // The manager gets a pointer into levels, which is declared before it and therefore destroyed
    // after it.
    modes.setLevelData(&levels.getLevelData(0));

    out << "level " << options->levelDir << ", seed " << *options->seed << ", bet " << bet
        << ", paid spin " << options->spin << "\n";
    long long roundWin = 0;
    // With --spin 3, rounds 1 and 2 are played to their end in silence and round 3 is printed.
    // Skipping a round would leave the generator at another position.
    for (unsigned long long paidSpin = 1; paidSpin <= options->spin; ++paidSpin) {
        const bool shown = paidSpin == options->spin;
        // Counts the spins of the round: 0 is the paid spin itself, 1 the first free spin after
        // it.
        long long freeSpin = 0;
        do {
            // The mode is read before the spin because updateGameMode below may already switch to
            // the mode of the next one.
            const GameMode mode = modes.getCurrentGameMode();
            outcome.spinIsStarting(bet);
            spinner.spin();
            // The game fills the reel strips around the window before it draws them.
            spinner.getSimulationGrid().normaliseGrid();
            if (shown) {
                out << "\n";
                if (mode == GameMode::FreeSpin) {
                    out << "free spin " << freeSpin << " of spin " << paidSpin << " ("
                        << modes.getFreeSpinsLeft() << " left)\n";
                } else {
                    out << "spin " << paidSpin << " (" << modeName(mode) << ")\n";
                }
                printSpin(out, spinner, outcome);
                roundWin += outcome.getCurrentSpinWinCredits();
            }
            outcome.spinIsEnded();
            // The triggers found by this spin are handed over only after it has been printed and
            // ended, so the mode changes appear below its wins.
            UpdatedTransitions changed =
                modes.updateGameMode(spinner.getTriggerDetector().getTriggerTransitions());
            // One pass handles one mode change. A second pass happens only after a bonus game,
            // which takes no reel spins here; any other started mode, or none, leaves the loop.
            for (;;) {
                if (shown && changed.endedTransition) {
                    out << "  mode ended: " << modeName(changed.endedTransition->targetMode)
                        << "\n";
                }
                if (!changed.startedTransition) {
                    break;
                }
                const TriggerTransition& started = *changed.startedTransition;
                // The player's choice replaces the free spins of the hidden selection. With 3
                // values, --hidden-choice 5 gives min(4, 2) = 2, the last chest. The test for
                // empty values keeps size() - 1 from wrapping around. This comes before the
                // printing below so that the line shows the chosen number.
                if (started.transitionType == TransitionType::HiddenSelectionPopup &&
                    !started.rewardOptions.values.empty()) {
                    const std::vector<int>& values = started.rewardOptions.values;
                    const std::size_t chest = std::min<std::size_t>(
                        static_cast<std::size_t>(options->hiddenChoice - 1), values.size() - 1);
                    modes.setFreeSpinsLeft(values[chest]);
                }
                if (shown) {
                    out << "  mode started: " << modeName(started.targetMode);
                    if (modes.getCurrentGameMode() == GameMode::FreeSpin) {
                        out << " with " << modes.getFreeSpinsLeft() << " free spins";
                    }
                    if (started.targetMode == GameMode::BonusGame) {
                        out << " (" << modes.getBonusGameName()
                            << "; its payout comes from the bonus game's own generator)";
                    }
                    out << "\n";
                }
                if (started.targetMode != GameMode::BonusGame) {
                    break;
                }
                // After the bonus game the game takes the next pending transition.
                changed = modes.updateGameMode({});
            }
            // Counting before the test lets exactly 1,000,000 free spins follow the paid one: the
            // counter is 1 when the first is about to start and 1,000,001 after the last.
            ++freeSpin;
        } while (modes.getCurrentGameMode() == GameMode::FreeSpin &&
                 freeSpin <= kMaxFreeSpinsPerRound);
    }
    // The sum covers the paid spin and its free spins; a bonus game's payout is not part of it.
    out << "\nspin " << options->spin << " won " << roundWin
        << " coins on the reels, free spins included\n";
    return 0;
}

}  // namespace slotsim
