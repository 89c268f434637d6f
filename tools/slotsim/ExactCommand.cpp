/*
 * Works out a level's return from exact probabilities where it can, fills the gaps from a
 * simulation, and writes the result as text and optionally JSON. runExact parses the options,
 * loads the inputs, computes the exact machine, and then runs the simulation, whose size depends
 * on that machine. Each part of the return becomes a Figure, either exact or with a half width,
 * and the parts are added into the total. Bonus games are played separately and weighted by their
 * exact trigger chance. Both writers read the same finished ExactReport, so they show the same
 * numbers.
 */
#include "tools/slotsim/ExactCommand.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "game/bonus/BonusGamePickAnObjectSimulator.h"
#include "game/bonus/BonusGamesManager.h"
#include "game/bonus/MagiLairBonusGameSimulator.h"
#include "game/outcome/Logger.h"
#include "game/outcome/Simulation.h"
#include "game/outcome/SimulationSummary.h"
#include "game/slot/WinRules.h"
#include "tools/slotsim/CommandLine.h"
#include "tools/slotsim/ExactReturn.h"
#include "tools/slotsim/MachineInputs.h"

namespace slotsim {

// The defaults quoted in this text are typed by hand and have to be kept in step with the initial
// values in ExactOptions.
const char* const kExactHelpText =
    R"(slotsim exact --level DIR --settings FILE [options]

Works out the return to player of the level in DIR without sampling, for game modes whose
visible cells are drawn independently and paid line by line: every winline's pay from all
tile combinations along it (each winline algorithm, wilds, the best win per line,
multipliers with their chances), scatter and precise pays from the count distributions,
triggers from the same counts, and a free-spin round's mean length and win from the trigger
and retrigger chances. A mode with stacked, sticky, mystery or expanding tiles, or a
trigger counted along winlines, is named with that feature and its part is given as a
Monte Carlo figure with its 99.9% interval; bonus games are always played by their own
simulators. A simulation of the machine is printed beside the exact figures.

  --level DIR         level folder holding LevelConfig.json (required)
  --settings FILE     the game settings, data/GameSettings.json (required)
  --bet B             coins bet per paid spin (default: "SimulationBetAmount"); it only
                      matters for the bonus games and for whole-coin truncation
  --spins N           paid spins of the simulation beside it (default 1000000)
  --bonus-games G     bonus games played per bonus game of the machine (default 200000)
  --seed S            seed of the simulation and the bonus games (default 1)
  --threads T         simulation threads (default: all cores)
  --json FILE         write the figures as JSON
  --help              this text

Exit status: 0 done; 1 an output file could not be written; 2 bad options, or a level or
settings file that cannot be used.
)";

namespace {

// Sets the width of the intervals computed here. The "99.9%" in the printed texts and the
// "halfWidth999" keys are written out separately, so they must change together with it.
constexpr double kConfidence = 0.999;

struct ExactOptions {
    std::string levelDir;
    std::string settingsPath;
    // Empty means the bet comes from the settings file.
    std::optional<long long> bet;
    long long spins = 1'000'000;
    long long bonusGames = 200'000;
    std::uint32_t seed = 1;
    // 0 stands for "not given" and makes runExact use the number of cores; the parser accepts no
    // value below 1, so a user cannot ask for 0.
    int threads = 0;
    std::string jsonPath;
    bool help = false;
};

std::optional<ExactOptions> parseExactOptions(const std::vector<std::string>& args,
                                              std::string& error) {
    const std::optional<ParsedArguments> parsed =
        parseOptionsOnly(args,
                         {"--level", "--settings", "--bet", "--spins", "--bonus-games", "--seed",
                          "--threads", "--json"},
                         {"--help", "-h"}, error);
    if (!parsed) {
        return std::nullopt;
    }
    ExactOptions options;
    for (const auto& [name, value] : parsed->options) {
        // The two machine options are taken out first, so the branches below deal only with this
        // command's own options. When an option is repeated, the last value stays.
        if (takeMachineOption(name, value, options.levelDir, options.settingsPath)) {
            continue;
        }
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--json") {
            options.jsonPath = value;
        } else {
            // Only the seed may be 0. A count of 0 spins or bonus games would leave nothing to
            // average, and 0 threads is the mark for "not given".
            const unsigned long long min = name == "--seed" ? 0 : 1;
            // The seed's limit fits its 32-bit field and the thread limit fits an int, so the
            // casts below lose nothing. The last value covers both --spins and --bonus-games.
            const unsigned long long max = name == "--seed"      ? 0xffffffffULL
                                           : name == "--threads" ? 1024ULL
                                           : name == "--bet"     ? 1'000'000'000ULL
                                                                 : 100'000'000'000ULL;
            auto number = parseCountOption(name, value, min, max, error);
            if (!number) {
                return std::nullopt;
            }
            const long long n = static_cast<long long>(*number);
            if (name == "--bet") {
                options.bet = n;
            } else if (name == "--spins") {
                options.spins = n;
            } else if (name == "--bonus-games") {
                options.bonusGames = n;
            } else if (name == "--seed") {
                options.seed = static_cast<std::uint32_t>(n);
            } else {
                // The name left over here is --threads; a new number option needs its own branch
                // above, or its value would land in this field.
                options.threads = static_cast<int>(n);
            }
        }
    }
    // With help asked for, the required options are not checked, so "slotsim exact --help" works
    // without a level or settings.
    if (!options.help) {
        error = missingMachineOption(options.levelDir, options.settingsPath);
        if (!error.empty()) {
            return std::nullopt;
        }
    }
    return options;
}

// A figure in bets per paid spin: exact, or Monte Carlo with the half width of its interval.
struct Figure {
    double value = 0.0;
    std::optional<double> halfWidth;  // nothing: exact
    std::string source;               // how a Monte Carlo figure was measured

    // Exactness rests on the half width being absent, not on it being zero: a bonus game played
    // just once has a half width of 0 and still counts as Monte Carlo.
    bool exact() const { return !halfWidth; }
};

Figure exactFigure(double value) {
    return {value, std::nullopt, {}};
}

// The total is exact only when every part is, since a single half width is enough to give it one.
// Exact parts 0.60 and 0.10 with Monte Carlo parts 0.25 +/- 0.01 and 0.02 +/- 0.005 give 0.97 +/-
// 0.015. An empty list gives an exact 0.
Figure sum(const std::vector<Figure>& parts) {
    Figure total;
    for (const Figure& part : parts) {
        total.value += part.value;
        if (part.halfWidth) {
            // The parts' intervals added up: wider than needed, never narrower.
            total.halfWidth = total.halfWidth.value_or(0.0) + *part.halfWidth;
        }
    }
    if (total.halfWidth) {
        total.source = "exact parts plus the intervals of the Monte Carlo parts";
    }
    return total;
}

// Takes a value in bets, not in percent: 0.9512 prints as "95.1200 %". Figures that are already
// percentages must be divided by 100 before they come here.
std::string percent(double bets, int decimals = 4) {
    if (std::isinf(bets)) {
        return "infinite";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f %%", decimals, bets * 100.0);
    return text;
}

std::string figureText(const Figure& figure) {
    if (figure.exact()) {
        return percent(figure.value) + " (exact)";
    }
    return percent(figure.value) + " +/- " + percent(*figure.halfWidth) +
           " (Monte Carlo, 99.9% interval: " + figure.source + ")";
}

std::string oneIn(double chance) {
    // Written as a negated comparison so that NaN is caught along with 0 and negative values,
    // before the division below. A chance of 0.005 prints as "1 in 200.00".
    if (!(chance > 0.0)) {
        return "never";
    }
    char text[64];
    std::snprintf(text, sizeof text, "1 in %.2f", 1.0 / chance);
    return text;
}

// One bonus game played many times by its own simulator: its mean payout in bets.
struct BonusFigure {
    std::string name;
    double triggerChance = 0.0;
    Figure payout;  // bets per game
    long long games = 0;
};

// Estimates the mean payout by keeping only the sum and the sum of squares of the payouts, so
// memory does not grow with the number of games. `games` must be at least 1 because it is a
// divisor; the range of --bonus-games sees to that. A name that matches neither simulator gives an
// empty result in the first round.
std::optional<BonusFigure> playBonusGames(const std::string& name, double chance,
                                          const MachineInputs& inputs, long long bet,
                                          long long games, std::uint32_t seed) {
    // The simulators take the bet as an int. The range of --bet already stays below the cap, so it
    // can only touch an amount from the settings. Payouts are divided by this same capped bet,
    // which keeps them in bets.
    const int betCoins = static_cast<int>(std::min<long long>(bet, INT32_MAX));
    double total = 0.0;
    double squares = 0.0;
    // Both generators are seeded on each call, with a different last argument for each simulator.
    // The seeds depend on `seed` alone, not on which bonus game was played before.
    MagiLairBonusGameSimulator::seed(chunkSeed(seed, -1, 1));
    BonusGamePickAnObjectSimulator::seed(chunkSeed(seed, -1, 2));
    for (long long i = 0; i < games; ++i) {
        int win = 0;
        if (name == BonusGamesManager::MAGI_LAIR) {
            int detail = 0;
            MagiLairGameHandler::simulateMagiGame(betCoins, win, detail, inputs.magiLairData);
        } else if (name == BonusGamesManager::PICK_AN_OBJECT) {
            win = BonusGamePickAnObjectSimulator::simulate(betCoins, inputs.pickAnObjectData);
        } else {
            return std::nullopt;
        }
        const double r = static_cast<double>(win) / static_cast<double>(betCoins);
        total += r;
        squares += r * r;
    }
    const double n = static_cast<double>(games);
    const double mean = total / n;
    // Sample variance from the two sums. Payouts of 0 and 2 bets give total 2, squares 4 and mean
    // 1, so (4 - 2 * 1) / 1 = 2. Rounding can push the difference slightly below zero, which would
    // turn the square root below into NaN, hence the max. A single game has no spread to measure
    // and gets 0.
    const double variance = games > 1 ? std::max(0.0, (squares - n * mean * mean) / (n - 1)) : 0;
    BonusFigure figure;
    figure.name = name;
    figure.triggerChance = chance;
    figure.games = games;
    // The half width is the normal quantile times the standard error of the mean, so it takes four
    // times as many games to halve it.
    figure.payout = {mean, normalQuantile(kConfidence) * std::sqrt(variance / n),
                     std::to_string(games) + " games of its simulator"};
    return figure;
}

// Filled in by runExact before either writer runs. The five figures of the return are in bets per
// paid spin; the hit frequencies are chances from 0 to 1.
struct ExactReport {
    ExactMachine machine;
    Figure baseLines, scatter, freeSpins, bonusGames, total;
    std::optional<double> hitFrequency;  // exact chance that a paid spin's reels pay
    // Filled in on every run, but shown only when the exact hitFrequency above is empty.
    Figure hitFrequencyMc;
    std::vector<BonusFigure> bonus;
    SimulationResult simulation;
};

// Wins over bets of one mode's spins, as a fraction; a mode without bets gives 0 instead of
// dividing by zero.
double modeReturn(const SimulatorOutputData& data) {
    return data.totalBet > 0
               ? static_cast<double>(data.totalWin) / static_cast<double>(data.totalBet)
               : 0.0;
}

void writeText(std::ostream& out, const ExactReport& report, const ExactOptions& options,
               long long bet) {
    const ExactMachine& machine = report.machine;
    out << "slotsim exact: level " << options.levelDir << ", bet " << bet << "\n\n";
    out << "Modes:\n";
    for (const ExactMode& mode : machine.modes) {
        out << "  " << gameModeName(mode.mode) << ": ";
        if (mode.computed()) {
            out << "computed exactly (" << mode.reels << " reels, " << mode.winlines
                << " winlines, " << mode.cellStates << " cell states, "
                << Logger::formatWithCommas(mode.lineCombinations) << " line combinations)\n";
        } else {
            out << "not computed exactly: " << mode.unsupported << "\n";
        }
    }
    for (const std::string& reason : machine.unsupported) {
        out << "  Monte Carlo instead: " << reason << "\n";
    }
    // Pays are counted in tenths of the bet, so a pay of 3 at bet 25 is 75 / 10, which is 7 whole
    // coins and not 7.5. With a multiple of 10 the division leaves no remainder.
    if (bet % 10 != 0) {
        out << "  note: a bet that is not a multiple of 10 loses part of a coin on some wins; "
               "the exact figures leave that out\n";
    }
    out << "\nReturn to player: " << figureText(report.total) << "\n";
    out << "  base lines:    " << figureText(report.baseLines) << "\n";
    out << "  scatter:       " << figureText(report.scatter) << "\n";
    out << "  free spins:    " << figureText(report.freeSpins) << "\n";
    out << "  bonus games:   " << figureText(report.bonusGames) << "\n";
    out << "Hit frequency (a paid spin's reels pay anything): ";
    if (report.hitFrequency) {
        out << percent(*report.hitFrequency) << " (exact)\n";
    } else {
        out << figureText(report.hitFrequencyMc) << "\n";
    }
    if (machine.freeSpinsPresent) {
        out << "\nFree spins: triggered " << oneIn(machine.freeSpinTriggerChance) << " paid spins, "
            << machine.freeSpinsGranted << " spins granted, " << machine.retriggerSpinsPerSpin
            << " spins added per free spin\n";
        // Tested before the mean length, because an endless round has no finite length or win to
        // print.
        if (machine.roundEndless) {
            out << "  a round cannot be expected to end: its length is infinite\n";
        } else if (machine.freeSpinsComputed) {
            out << "  mean round length " << machine.roundLength << " spins, mean round win "
                << machine.roundWin << " bets\n";
        }
    }
    for (const BonusFigure& bonus : report.bonus) {
        out << "Bonus game " << bonus.name << ": triggered " << oneIn(bonus.triggerChance)
            << " paid spins, mean payout " << bonus.payout.value << " bets +/- "
            << *bonus.payout.halfWidth << " (" << bonus.payout.source << ")\n";
    }
    for (const ExactMode& mode : machine.modes) {
        // A mode that was not computed has already been named with its reason under "Modes".
        if (!mode.computed()) {
            continue;
        }
        out << "\nPay table " << gameModeName(mode.mode)
            << " (per spin of the mode; one winline pays " << oneIn(mode.lineHitChance)
            << "; reels return " << percent(mode.reelReturn()) << " per spin):\n";
        for (const ExactPayRow& row : mode.rows) {
            char line[256];
            // For a "precise" row the count packs a cell position into one number: 203 prints as
            // (2,3). Other kinds use it as a plain tile count.
            if (row.kind == "precise") {
                std::snprintf(line, sizeof line, "  %-14s %-7s at (%d,%d)  %s  %12s\n",
                              row.tileName.c_str(), row.kind.c_str(), row.count / 100,
                              row.count % 100, oneIn(row.hitsPerSpin).c_str(),
                              percent(row.returnPerSpin).c_str());
            } else {
                std::snprintf(line, sizeof line, "  %-14s %-7s x%-6d  %-22s %12s\n",
                              row.tileName.c_str(), row.kind.c_str(), row.count,
                              oneIn(row.hitsPerSpin).c_str(), percent(row.returnPerSpin).c_str());
            }
            out << line;
        }
    }
    // runExact asks for 0 paid spins only when a free-spin round is endless, as --spins itself
    // starts at 1.
    if (report.simulation.paidSpins == 0) {
        out << "\nNo simulation beside it: its free-spin rounds would not end.\n";
        return;
    }
    const SimulatorOutcomeStorage& storage = report.simulation.storage;
    const RoundStatistics& rounds = report.simulation.rounds;
    // The storage and the round statistics give percentages while percent() expects bets, so both
    // are divided by 100: 95.2 becomes 0.952 and prints as "95.2000 %".
    out << "\nSimulation beside it (" << Logger::formatWithCommas(report.simulation.paidSpins)
        << " paid spins, seed " << options.seed << "): return "
        << percent(storage.getRtpInPercents() / 100.0) << " +/- "
        << percent(rounds.rtpHalfWidth(kConfidence, static_cast<double>(rounds.rounds)) / 100.0)
        << " (99.9% interval)\n";
    for (GameMode mode : storage.getGameModes()) {
        // The lines below are about what the reels return; bonus games have their own figure
        // further up.
        if (mode == GameMode::BonusGame) {
            continue;
        }
        const SimulatorOutputData& data = storage.getOutputDataPerMode(mode);
        out << "  " << gameModeName(mode) << ": " << Logger::formatWithCommas(data.spinsCount)
            << " spins, reels return " << percent(modeReturn(data)) << " per spin\n";
    }
}

void writeFigure(rapidjson::PrettyWriter<rapidjson::StringBuffer>& w, const char* key,
                 const Figure& figure) {
    w.Key(key);
    w.StartObject();
    w.Key("value");
    // JSON has no infinity or NaN, and rapidjson's writer refuses them by default, which would
    // leave the key without a value. Such a figure is written as null instead.
    std::isfinite(figure.value) ? w.Double(figure.value) : w.Null();
    w.Key("exact");
    w.Bool(figure.exact());
    // An exact figure has neither of these two keys, so a reader of the JSON should look at
    // "exact" before expecting them.
    if (figure.halfWidth) {
        w.Key("halfWidth999");
        w.Double(*figure.halfWidth);
        w.Key("source");
        w.String(figure.source.c_str());
    }
    w.EndObject();
}

std::string jsonText(const ExactReport& report, const ExactOptions& options, long long bet) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    // Applies writeFigure's null rule to plain numbers, for those that have no interval of their
    // own.
    auto number = [&](const char* key, double value) {
        w.Key(key);
        std::isfinite(value) ? w.Double(value) : w.Null();
    };
    w.StartObject();
    w.Key("level");
    w.String(options.levelDir.c_str());
    w.Key("bet");
    w.Int64(bet);
    w.Key("unit");
    w.String("bets per paid spin");
    writeFigure(w, "rtp", report.total);
    writeFigure(w, "baseLines", report.baseLines);
    writeFigure(w, "scatter", report.scatter);
    writeFigure(w, "freeSpins", report.freeSpins);
    writeFigure(w, "bonusGames", report.bonusGames);
    // The exact chance is wrapped in a Figure so that this key has the same shape whether it was
    // computed or simulated.
    writeFigure(w, "reelHitFrequency",
                report.hitFrequency ? exactFigure(*report.hitFrequency) : report.hitFrequencyMc);
    w.Key("unsupported");
    w.StartArray();
    for (const std::string& reason : report.machine.unsupported) {
        w.String(reason.c_str());
    }
    w.EndArray();
    const ExactMachine& m = report.machine;
    if (m.freeSpinsPresent) {
        w.Key("freeSpinRound");
        w.StartObject();
        number("triggerChance", m.freeSpinTriggerChance);
        number("spinsGranted", m.freeSpinsGranted);
        number("retriggerSpinsPerSpin", m.retriggerSpinsPerSpin);
        w.Key("endless");
        w.Bool(m.roundEndless);
        // Left out when the free spins were not computed. An infinite length or win comes out as
        // null, and "endless" above tells the reader about such a round.
        if (m.freeSpinsComputed) {
            number("meanLength", m.roundLength);
            number("meanWin", m.roundWin);
        }
        w.EndObject();
    }
    w.Key("modes");
    w.StartArray();
    for (const ExactMode& mode : m.modes) {
        w.StartObject();
        w.Key("mode");
        w.String(gameModeName(mode.mode));
        w.Key("computed");
        w.Bool(mode.computed());
        if (!mode.computed()) {
            w.Key("reason");
            w.String(mode.unsupported.c_str());
        } else {
            number("lineReturn", mode.lineReturn);
            number("scatterReturn", mode.scatterReturn);
            number("lineHitChance", mode.lineHitChance);
            if (mode.hitFrequency) {
                number("hitFrequency", *mode.hitFrequency);
            }
            w.Key("payTable");
            w.StartArray();
            for (const ExactPayRow& row : mode.rows) {
                w.StartObject();
                w.Key("tile");
                w.String(row.tileName.c_str());
                w.Key("kind");
                w.String(row.kind.c_str());
                w.Key("count");
                // Written as stored, so for a "precise" row this is the packed position, such as
                // 203 for (2,3), and not a number of tiles.
                w.Int(row.count);
                number("hitsPerSpin", row.hitsPerSpin);
                number("returnPerSpin", row.returnPerSpin);
                w.EndObject();
            }
            w.EndArray();
        }
        w.EndObject();
    }
    w.EndArray();
    // Unlike the text output, this object is written even when no spins were simulated, so
    // "paidSpins" should be checked before the other two values are used.
    w.Key("simulation");
    w.StartObject();
    w.Key("paidSpins");
    w.Int64(report.simulation.paidSpins);
    number("rtp", report.simulation.storage.getRtpInPercents() / 100.0);
    number("halfWidth999", report.simulation.rounds.rtpHalfWidth(
                               kConfidence, static_cast<double>(report.simulation.rounds.rounds)) /
                               100.0);
    w.EndObject();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace

int runExact(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    auto options = parseExactOptions(args, error);
    if (!options) {
        err << "slotsim exact: " << error << " (see slotsim exact --help)\n";
        return 2;
    }
    if (options->help) {
        out << kExactHelpText;
        return 0;
    }
    auto inputs = loadMachineInputs("slotsim exact", options->levelDir, options->settingsPath, err);
    if (!inputs) {
        return 2;
    }
    const LevelData& level = inputs->level();
    const long long bet =
        options->bet.value_or(inputs->settings->getSimulationSettings().simulationBetAmount);
    // The range of --bet starts at 1, so only the amount from the settings can fail here. The bet
    // is a divisor when bonus payouts are turned into bets.
    if (bet <= 0) {
        err << "slotsim exact: no bet; give --bet B or set \"SimulationBetAmount\" in "
            << options->settingsPath << "\n";
        return 2;
    }

    ExactReport report;
    // Must be done before the simulation is set up, because roundEndless decides how many paid
    // spins are asked for.
    report.machine = computeExactMachine(level);
    const ExactMachine& machine = report.machine;

    SimulationRequest request;
    request.level = &level;
    // The level and the settings are passed as raw pointers, so `inputs` has to stay alive until
    // runSimulation returns.
    request.settings = inputs->settings.get();
    request.magiLairData = inputs->magiLairData;
    request.pickAnObjectData = inputs->pickAnObjectData;
    // Rounds that never end would hold each paid spin for a million free spins.
    request.paidSpins = machine.roundEndless ? 0 : options->spins;
    request.bet = bet;
    request.seed = options->seed;
    // hardware_concurrency may return 0 when the number of cores is unknown; at least one thread
    // is then used.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    request.threads =
        std::min(options->threads > 0 ? options->threads : cores, SimulationRequest::MAX_THREADS);
    // Run even when every part could be computed exactly: it is printed for comparison, and it
    // supplies the figures for the parts that were not.
    report.simulation = runSimulation(request);
    for (const std::string& warning : report.simulation.warnings) {
        err << "slotsim exact: warning: simulation: " << warning << "\n";
    }
    const RoundStatistics& rounds = report.simulation.rounds;
    // Reads one part's mean and half width from the simulation already run, so falling back to
    // Monte Carlo costs no further spins.
    auto simulated = [&](RoundStatistics::Part part) {
        return Figure{rounds.partMean(part), rounds.partHalfWidth(part, kConfidence),
                      Logger::formatWithCommas(report.simulation.paidSpins) + " paid spins"};
    };

    // Lines and scatter are exact or simulated together, as one flag covers both; free spins have
    // a flag of their own.
    if (machine.baseComputed) {
        report.baseLines = exactFigure(machine.baseLines);
        report.scatter = exactFigure(machine.baseScatter);
    } else {
        report.baseLines = simulated(RoundStatistics::PAID_SPIN_LINES);
        report.scatter = simulated(RoundStatistics::PAID_SPIN_SCATTER);
    }
    if (machine.freeSpinsComputed) {
        report.freeSpins = exactFigure(machine.freeSpinReturn);
    } else {
        report.freeSpins = simulated(RoundStatistics::FREE_SPINS);
    }
    // The exact trigger chances are used only when the base mode was computed; otherwise the bonus
    // part comes from the simulation as a whole.
    if (machine.baseComputed) {
        // Starts as an exact 0, which is what remains when no bonus game can trigger.
        Figure bonus = exactFigure(0.0);
        for (const auto& [name, chance] : machine.bonusTriggers) {
            // A game that cannot trigger adds nothing to the return, so it is not worth playing.
            if (!(chance > 0.0)) {
                continue;
            }
            auto played =
                playBonusGames(name, chance, *inputs, bet, options->bonusGames, options->seed);
            if (!played) {
                err << "slotsim exact: bonus game \"" << name
                    << "\" is not known; it is booked as paying nothing\n";
                continue;
            }
            // The payout per game is scaled to bets per paid spin. A chance of 0.01 and a payout
            // of 20 +/- 0.5 bets add 0.20 +/- 0.005; the half widths of several games are added
            // up, as in sum().
            bonus.value += chance * played->payout.value;
            bonus.halfWidth = bonus.halfWidth.value_or(0.0) + chance * *played->payout.halfWidth;
            bonus.source = "exact trigger chance times the bonus game simulators' mean payout";
            report.bonus.push_back(*played);
        }
        report.bonusGames = bonus;
    } else {
        report.bonusGames = simulated(RoundStatistics::BONUS_GAMES);
    }
    // With lines and scatter exact here, the total is exact too if the free spins are and no bonus
    // game was played.
    if (machine.baseComputed) {
        report.total = sum({report.baseLines, report.scatter, report.freeSpins, report.bonusGames});
    } else {
        // Nothing is exact: the simulation's own interval of the whole return is the narrower.
        report.total = {
            report.simulation.storage.getRtpInPercents() / 100.0,
            rounds.rtpHalfWidth(kConfidence, static_cast<double>(rounds.rounds)) / 100.0,
            Logger::formatWithCommas(report.simulation.paidSpins) + " paid spins"};
    }
    for (const ExactMode& mode : machine.modes) {
        // Only the default mode counts, since the figure is about paid spins; without an exact
        // value the simulated one is shown.
        if (mode.mode == GameMode::Default && mode.computed() && mode.hitFrequency) {
            report.hitFrequency = mode.hitFrequency;
        }
    }
    const SimulatorOutputData& base =
        report.simulation.storage.getOutputDataPerMode(GameMode::Default);
    // Keeps the divisions below defined when no paid spins were simulated; the frequency is then
    // 0.
    const double spins = static_cast<double>(std::max<long long>(base.spinsCount, 1));
    const double hit = static_cast<double>(base.winCount) / spins;
    // Each spin either hits or does not, so the standard error follows from the frequency itself:
    // 0.25 over 1,000,000 spins gives sqrt(0.25 * 0.75 / 1000000), about 0.00043, before the
    // quantile is applied.
    report.hitFrequencyMc = {hit, normalQuantile(kConfidence) * std::sqrt(hit * (1 - hit) / spins),
                             Logger::formatWithCommas(base.spinsCount) + " paid spins"};

    // The text goes out before the JSON file is tried, so the figures are still shown when writing
    // the file fails and the command returns 1.
    writeText(out, report, *options, bet);
    if (!options->jsonPath.empty()) {
        std::string writeError;
        if (!writeFileAtomically(options->jsonPath, jsonText(report, *options, bet), writeError)) {
            err << "slotsim exact: " << writeError << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace slotsim
