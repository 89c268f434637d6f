/*
 * Runs a long simulation of one level from the command line and writes its report, with JSON, plot
 * and PAR sheet on request. prepareRun turns arguments and files into a SimulationRequest and
 * refuses bad input before anything is played; runSimulate then plays the request and hands the
 * one result to each of the writers. Started by an MPI launcher, the same code runs in every
 * process: the ranks agree on seed, status and inputs in that order, each plays its share, and
 * rank 0 alone reports. The agreement calls involve all ranks, so no rank may return between them
 * on its own.
 */
#include "tools/slotsim/SimulateCommand.h"

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <streambuf>
#include <thread>

#include "game/bonus/BonusGamesManager.h"
#include "game/economy/GameSettingsManager.h"
#include "game/outcome/Logger.h"
#include "game/outcome/Simulation.h"
#include "game/outcome/SimulationPlot.h"
#include "game/outcome/SimulationSummary.h"
#include "game/slot/LevelManager.h"
#include "tools/slotsim/CommandLine.h"
#include "tools/slotsim/LevelFolder.h"
#include "tools/slotsim/MachineInputs.h"
#include "tools/slotsim/MpiRun.h"
#include "tools/slotsim/ParSheet.h"

namespace slotsim {

const char* const kSimulateHelpText =
    R"(slotsim simulate --level DIR --settings FILE [options]
  (also: slotsim --level DIR --settings FILE [options])

Plays many spins of the level in DIR without a screen and prints the statistics report:
return to player, win frequency, wins per game mode, the pay table hits and the triggers.
Free spins and bonus games ("MagiLair", "PickAnObject", with the level's own prize tables
from DIR when it has them) are played to the end of the paid spin that started them.

  --level DIR         level folder holding LevelConfig.json (required)
  --settings FILE     the game settings, data/GameSettings.json (required); its
                      "SimulationSettings" give the defaults below
  --spins N           paid (base-game) spins to play; the free spins and bonus games they
                      lead to come on top (default: "SimulationSpinCount")
  --bet B             coins bet per paid spin (default: "SimulationBetAmount")
  --auto-max-bet      bet the player's maximum bet, which grows with the star level as the
                      player earns experience (default: "IsAutoMaxBetOn"); the run is then
                      played on one thread, since every bet depends on the spins before it
  --runs-to-zero R    play R runs, each starting from the starting balance and ending when
                      the balance no longer covers the bet (or after --spins paid spins), and
                      add the summary of the runs (default: "RunsTo0"; 0 = off); the report
                      then covers all runs together, with the last run's stars and balance
  --seed S            seed of the run, 0 to 4294967295 (default: random, printed on
                      standard error); the same seed gives the same report for any --threads
  --threads T         simulation threads, 1 to 128 (default: all cores, at most 128; each
                      holds a whole engine, so more would only add memory)
  --chunk N           paid spins per chunk (default 65536); chunks are seeded from the seed
                      and their number, so reports are reproducible for a given seed and chunk
  --precision P       stop early once the 95% confidence interval of the RTP is narrower than
                      +/- P percentage points (or --spins is reached), e.g. --precision 0.1
  --report FILE       also write the report to FILE
  --json FILE         write a machine-readable summary: rtp with its 95% confidence
                      interval, hit frequency, spins, bets, wins, triggers and per-mode figures
  --plot FILE.svg     draw the distribution of win per bet (log scale) and the running RTP
  --par FILE.json     write a PAR sheet: FILE.json and a readable FILE.html beside it with
                      the return by feature and per pay-table row, the hit frequencies, the
                      free-spin rounds, the bonus games, the win sizes, the volatility and the
                      return's intervals, the exact figures beside them where the machine
                      allows (see slotsim exact), and the plot (not with --runs-to-zero)
  --bonus-fallback    play the built-in prizes when a bonus prize file of the level cannot
                      be used (without it, such a file stops the run)
  --help              this text

Progress (spins, spins per second, running RTP) goes to standard error on a terminal.
Output files must differ from each other and from every input file. A free-spin round
longer than 1,000,000 spins is cut there and the report says how many were.
Exit status: 0 done; 1 an output file could not be written; 2 bad options, or a level,
settings or bonus file that cannot be used.
)";

namespace {

// An unset optional lets the settings file supply the value in prepareRun, so a given 0 must stay
// distinct from "not given". Elsewhere the neutral value means off or automatic: 0 threads is all
// cores, 0 precision never stops early, and an empty path writes no file.
struct SimulateOptions {
    std::string levelDir;
    std::string settingsPath;
    std::optional<long long> spins;
    std::optional<long long> bet;
    bool autoMaxBet = false;
    bool bonusFallback = false;
    std::optional<long long> runsToZero;
    std::optional<std::uint32_t> seed;
    int threads = 0;
    long long chunk = 1 << 16;
    double precision = 0.0;
    std::string reportPath;
    std::string jsonPath;
    std::string plotPath;
    std::string parPath;
    bool help = false;
};

// Errors are one line, prefixed with the command.
std::optional<SimulateOptions> parseOptions(const std::vector<std::string>& args,
                                            std::string& error) {
    // Names in the first list take a value, those in the second do not. A numeric option added
    // here also needs its own branch below, since the last one stores any remaining number as the
    // chunk size.
    const std::optional<ParsedArguments> parsed = parseOptionsOnly(
        args,
        {"--level", "--settings", "--spins", "--bet", "--runs-to-zero", "--seed", "--threads",
         "--chunk", "--precision", "--report", "--json", "--plot", "--par"},
        {"--auto-max-bet", "--bonus-fallback", "--help", "-h"}, error);
    if (!parsed) {
        return std::nullopt;
    }
    SimulateOptions options;
    constexpr unsigned long long kMaxSpins = 1'000'000'000'000ULL;
    for (const auto& [name, value] : parsed->options) {
        if (takeMachineOption(name, value, options.levelDir, options.settingsPath)) {
            continue;
        }
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--auto-max-bet") {
            options.autoMaxBet = true;
        } else if (name == "--bonus-fallback") {
            options.bonusFallback = true;
        } else if (name == "--report") {
            options.reportPath = value;
        } else if (name == "--json") {
            options.jsonPath = value;
        } else if (name == "--par") {
            options.parPath = value;
        } else if (name == "--plot") {
            // The length is tested first because size() - 4 would wrap around for a shorter name.
            // The comparison is case-sensitive, so "a.SVG" is refused.
            if (value.size() < 4 || value.compare(value.size() - 4, 4, ".svg") != 0) {
                error =
                    "--plot writes SVG pictures; name a file ending in .svg, got \"" + value + "\"";
                return std::nullopt;
            }
            options.plotPath = value;
        } else if (name == "--precision") {
            char* end = nullptr;
            const double p = std::strtod(value.c_str(), &end);
            // An empty text leaves end on the terminator just as a complete number does, hence the
            // separate test. Text after the number, as in "0.1%", fails on *end, and !(p > 0.0)
            // also refuses NaN, which p <= 0.0 would let through.
            if (value.empty() || *end != '\0' || !(p > 0.0) || p > 100.0) {
                error =
                    "--precision needs percentage points above 0, e.g. 0.1, got \"" + value + "\"";
                return std::nullopt;
            }
            options.precision = p;
        } else {
            // Zero is accepted for --runs-to-zero so that the command line can switch off a
            // "RunsTo0" from the settings. A zero for --spins passes here too, but prepareRun
            // refuses it with its own message.
            const unsigned long long min = name == "--spins" || name == "--runs-to-zero" ? 0 : 1;
            // The limits for seed, threads and bet keep the casts below lossless; spins, runs and
            // chunk share the general maximum.
            const unsigned long long max =
                name == "--seed" ? 0xffffffffULL
                : name == "--threads"
                    ? static_cast<unsigned long long>(SimulationRequest::MAX_THREADS)
                : name == "--bet" ? 1'000'000'000ULL
                                  : kMaxSpins;
            auto number = parseCountOption(name, value, name == "--seed" ? 0 : min, max, error);
            if (!number) {
                return std::nullopt;
            }
            if (name == "--spins") {
                options.spins = static_cast<long long>(*number);
            } else if (name == "--bet") {
                options.bet = static_cast<long long>(*number);
            } else if (name == "--runs-to-zero") {
                options.runsToZero = static_cast<long long>(*number);
            } else if (name == "--seed") {
                options.seed = static_cast<std::uint32_t>(*number);
            } else if (name == "--threads") {
                options.threads = static_cast<int>(*number);
            } else {
                options.chunk = static_cast<long long>(*number);
            }
        }
    }
    // Returns before the checks below, so --help needs no other option.
    if (options.help) {
        return options;
    }
    if (options.bet && options.autoMaxBet) {
        error = "--bet and --auto-max-bet exclude each other; give one";
        return std::nullopt;
    }
    if (!options.parPath.empty() && options.runsToZero.value_or(0) > 0) {
        error = "--par describes one long run; it cannot be combined with --runs-to-zero";
        return std::nullopt;
    }
    // An empty text means that both the level and the settings were named.
    error = missingMachineOption(options.levelDir, options.settingsPath);
    if (!error.empty()) {
        return std::nullopt;
    }
    return options;
}

// True when both name the same file, whether or not it exists yet ("a/../b.json" and
// "b.json", or two hard links).
bool samePath(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    // Existing files are compared by identity, which also finds links with different names. The
    // error-code overloads keep a path that cannot be examined from throwing.
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec)) {
        return true;
    }
    // Outputs often do not exist yet, so the existing part of each path is resolved and the rest
    // normalised as text. An error in either step makes the answer false.
    const fs::path left = fs::weakly_canonical(a, ec);
    const fs::path right = ec ? fs::path() : fs::weakly_canonical(b, ec);
    return !ec && left == right;
}

// An output that would overwrite an input or another output; empty when all differ.
std::string outputConflict(const SimulateOptions& options, const std::string& levelPath) {
    // One --par option stands for two files, so both of its paths take part in the comparison. An
    // option that was not given keeps an empty path and is skipped below.
    const std::vector<std::pair<std::string, std::string>> outputs = {
        {"--report", options.reportPath},
        {"--json", options.jsonPath},
        {"--plot", options.plotPath},
        {"--par", options.parPath.empty() ? std::string() : parSheetPaths(options.parPath).first},
        {"--par (its HTML form)",
         options.parPath.empty() ? std::string() : parSheetPaths(options.parPath).second}};
    const std::string levelDir = options.levelDir + "/";
    // The bonus files are listed whether or not the level has them: an output written under such a
    // name would become the level's prize table for the next run.
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {"the level file", levelPath},
        {"--settings", options.settingsPath},
        {"the level's bonus file", levelDir + BonusGamesManager::MAGI_LAIR + ".json"},
        {"the level's bonus file", levelDir + BonusGamesManager::PICK_AN_OBJECT + ".json"}};
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [name, path] = outputs[i];
        if (path.empty()) {
            continue;
        }
        // Starting at i + 1 compares each pair of outputs once and never an output with itself.
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (!outputs[j].second.empty() && samePath(path, outputs[j].second)) {
                return name + " and " + outputs[j].first + " name the same file \"" + path +
                       "\"; give each output its own file";
            }
        }
        for (const auto& [inputName, input] : inputs) {
            if (samePath(path, input)) {
                return name + " \"" + path + "\" is " + inputName +
                       ", which the run reads; write the output elsewhere";
            }
        }
    }
    return "";
}

// Redraws a single status line in place while the simulation runs and blanks it when destroyed. It
// keeps a reference to the stream, which must outlive it.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool enabled) : m_err(err), m_enabled(enabled) {}
    void show(const SimulationProgress& progress) {
        if (!m_enabled) {
            return;
        }
        // The first report may come before any measurable time has passed, and the speed is then
        // shown as 0.
        const double perSecond = progress.seconds > 0.0
                                     ? static_cast<double>(progress.spinsDone) / progress.seconds
                                     : 0.0;
        char line[160];
        // The leading carriage return overwrites the previous text, and the trailing blanks cover
        // what is left of it when the new text is a little shorter. snprintf cuts the text at the
        // buffer's size.
        std::snprintf(line, sizeof line, "\r%s spins, %.2f M spins/s, RTP %.2f %%   ",
                      Logger::formatWithCommas(progress.spinsDone).c_str(), perSecond / 1e6,
                      progress.runningRtp);
        m_err << line << std::flush;
        m_shown = true;
    }
    // Blanks the line only if one was drawn, so redirected output receives no stray control
    // characters.
    ~ProgressLine() {
        if (m_shown) {
            m_err << "\r" << std::string(70, ' ') << "\r" << std::flush;
        }
    }

private:
    std::ostream& m_err;
    bool m_enabled;
    bool m_shown = false;
};

}  // namespace

// Chooses the progress display for callers that do not: it is shown only when standard error is a
// terminal, so log files stay free of it.
int runSimulate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runSimulate(args, out, err, ::isatty(STDERR_FILENO) == 1);
}

namespace {

// Everything a run needs, read and checked before anything is played.
struct PreparedRun {
    SimulateOptions options;
    std::unique_ptr<GameSettingsManager> settings;
    LevelManager levels;
    // Both texts are kept after parsing because hashOfInputs compares the files themselves between
    // the processes.
    std::string settingsText;
    std::string levelText;
    // Holds pointers to the settings and to the level inside levels, so this object must stay
    // alive and in place until the run and its reports are finished.
    SimulationRequest request;
};

// Reads and checks the options and files: -1 when the run can go on, else the exit status
// (0 after --help), with the reason on `err`.
int prepareRun(const std::vector<std::string>& args, std::uint32_t randomSeed, std::ostream& out,
               std::ostream& err, PreparedRun& run) {
    std::string error;
    auto parsed = parseOptions(args, error);
    if (!parsed) {
        err << "slotsim simulate: " << error << " (see slotsim simulate --help)\n";
        return 2;
    }
    // The options are stored in the run before anything can fail, because the caller reads them
    // again for the output paths.
    run.options = *parsed;
    const SimulateOptions* options = &run.options;
    if (options->help) {
        out << kSimulateHelpText;
        return 0;
    }

    std::string readError;
    auto settingsText = readTextFile(options->settingsPath, readError);
    if (!settingsText) {
        err << "slotsim simulate: " << readError << "\n";
        return 2;
    }
    run.settingsText = *settingsText;
    // Built from empty data and then filled from the file; it lives on the heap, so the request
    // can point at it.
    run.settings = std::make_unique<GameSettingsManager>(GameSettingsData{}, SimulationSettings{});
    GameSettingsManager& settings = *run.settings;
    engine::json::ConfigReport settingsReport(options->settingsPath);
    if (!settings.loadFromText(*settingsText, settingsReport)) {
        err << "slotsim simulate: " << firstProblem(settingsReport) << "\n";
        return 2;
    }

    const std::string levelPath = levelConfigPath(options->levelDir);
    // Runs before the level is read and long before anything is written, so a clash costs no
    // simulation time and leaves the inputs as they were.
    if (const std::string conflict = outputConflict(*options, levelPath); !conflict.empty()) {
        err << "slotsim simulate: " << conflict << "\n";
        return 2;
    }
    auto levelText = readTextFile(levelPath, readError);
    if (!levelText) {
        err << "slotsim simulate: " << readError << "\n";
        return 2;
    }
    run.levelText = *levelText;
    engine::json::ConfigReport levelReport(levelPath);
    LevelManager& levels = run.levels;
    // Only the first problem is printed here, with a pointer to the command that lists them all.
    if (!levels.load(*levelText, 0, levelReport)) {
        err << "slotsim simulate: " << firstProblem(levelReport)
            << "; slotsim validate lists every problem\n";
        return 2;
    }
    const LevelData& level = levels.getLevelData(0);
    // This manager is needed only to load the prize tables; the request takes them from it below.
    BonusGamesManager bonusGames;
    std::vector<std::string> bonusProblems;
    bonusGames.loadForLevel(level, options->levelDir + "/", 0, bonusProblems);
    bool bonusBroken = false;
    for (const std::string& problem : bonusProblems) {
        // rfind with position 0 is a test for the prefix. Messages that begin with "warning: " are
        // printed but do not stop the run; any other marks the prizes as broken.
        const bool warning = problem.rfind("warning: ", 0) == 0;
        bonusBroken = bonusBroken || !warning;
        err << "slotsim simulate: " << problem
            << (warning || !options->bonusFallback ? "" : "; the built-in prizes are used") << "\n";
    }
    // Checked after the loop, so every problem has been printed before the run is refused.
    if (bonusBroken && !options->bonusFallback) {
        err << "slotsim simulate: a bonus prize file of the level cannot be used; mend it, or "
               "give --bonus-fallback to play the built-in prizes\n";
        return 2;
    }

    const SimulationSettings& defaults = settings.getSimulationSettings();
    SimulationRequest& request = run.request;
    request.level = &level;
    request.settings = &settings;
    request.magiLairData = bonusGames.getMagiLairData(0);
    request.pickAnObjectData = bonusGames.getPickAnObjectData(0);
    request.paidSpins = options->spins.value_or(defaults.simulationSpinCount);
    // An explicit --bet overrides "IsAutoMaxBetOn" from the settings, while --auto-max-bet
    // switches it on whatever they say. Both options together were already refused by
    // parseOptions.
    request.autoMaxBet = options->autoMaxBet || (!options->bet && defaults.isAutoMaxBetOn);
    request.bet = options->bet.value_or(defaults.simulationBetAmount);
    request.runsToZero = options->runsToZero.value_or(defaults.runsTo0CoinsCount);
    // The random seed comes from the caller, because all processes of an MPI run must use the same
    // one.
    request.seed = options->seed.value_or(randomSeed);
    // hardware_concurrency may return 0 when the number is unknown; at least one thread is then
    // used.
    const unsigned int cores = std::max(1u, std::thread::hardware_concurrency());
    request.threads = std::min(options->threads > 0 ? options->threads : static_cast<int>(cores),
                               SimulationRequest::MAX_THREADS);
    request.chunkSpins = options->chunk;
    request.precision = options->precision;
    // Catches --spins 0 as well as a zero or negative count from the settings.
    if (request.paidSpins <= 0) {
        err << "slotsim simulate: no spins to play; give --spins N or set \"SimulationSpinCount\" "
               "in "
            << options->settingsPath << "\n";
        return 2;
    }
    // With automatic bets the stake grows during the run, so the maximum at 1000 stars stands in
    // for the largest. A fixed bet is raised to at least 1 because it is a divisor below.
    const long long largestBet =
        request.autoMaxBet ? settings.getMaxBetForStars(1000) : std::max<long long>(request.bet, 1);
    constexpr long long kCoinRange = 4'000'000'000'000'000'000LL;
    // Dividing the range avoids the overflow that multiplying spins, bet and 1000 could cause. At
    // a bet of 1,000,000,000 the limit is 4,000,000 paid spins, so 5,000,000 are refused.
    if (request.paidSpins > kCoinRange / largestBet / 1000) {
        // Totals are 64-bit coins; leave room for wins of up to 1,000 bets per spin.
        err << "slotsim simulate: " << request.paidSpins << " spins at a bet of " << largestBet
            << " exceed the range of the coin totals; play fewer spins or a smaller bet\n";
        return 2;
    }
    return -1;
}

// What the processes of one run must agree on before they play: the same files, bonus tables
// and options that shape the figures.
std::uint64_t hashOfInputs(const PreparedRun& run) {
    const SimulationRequest& r = run.request;
    // A fixed start value: each process must begin with the same one for the results to be
    // comparable. Each call then folds another text into the hash, so the order of the calls
    // counts too.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    hash = inputHash(hash, run.levelText);
    hash = inputHash(hash, run.settingsText);
    std::string figures;
    // The separators keep different tables apart: without them 1, 23 and 12, 3 would give the same
    // text.
    for (const auto& stage : r.magiLairData) {
        for (int value : stage) {
            figures += std::to_string(value) + ",";
        }
        figures += ";";
    }
    for (float value : r.pickAnObjectData) {
        figures += std::to_string(value) + ",";
    }
    // Covers the values that shape the figures. Thread count, rank and output paths are left out
    // because they may differ between processes. A new request field that changes the results
    // belongs in this list.
    figures += "|" + std::to_string(r.paidSpins) + "|" + std::to_string(r.bet) + "|" +
               std::to_string(r.autoMaxBet) + "|" + std::to_string(r.runsToZero) + "|" +
               std::to_string(r.seed) + "|" + std::to_string(r.chunkSpins) + "|" +
               std::to_string(r.precision) + "|" + std::to_string(r.maxSpinsPerRound);
    return inputHash(hash, figures);
}

// Cores this process may run on (0 when unknown).
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask reflects a binding by the launcher, which a count of the machine's cores
    // would not show.
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return 0;
    }
    return CPU_COUNT(&set);
}

// Streams nothing: what the ranks above 0 would print.
class NullBuffer : public std::streambuf {
protected:
    // Returning the character reports success. The end-of-file value would put the stream into a
    // failed state.
    int overflow(int c) override { return c; }
};

}  // namespace

int runSimulate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                bool showProgress) {
    // Stays null in an ordinary start. Otherwise the session lasts until this function returns, by
    // whichever path.
    std::unique_ptr<MpiSession> mpi;
    if (launchedByMpiLauncher()) {
        std::string error;
        mpi = MpiSession::start(error);
        if (!mpi) {
            err << "slotsim simulate: " << error << "\n";
            return 2;
        }
    }
    // A run without MPI counts as its own rank 0, so the code below needs no separate case for it.
    const bool lead = !mpi || mpi->rank() == 0;
    NullBuffer nothing;
    std::ostream quiet(&nothing);
    // Only rank 0 speaks; the others report only what fails on them alone.
    std::ostream& leadOut = lead ? out : quiet;
    std::ostream& leadErr = lead ? err : quiet;

    // Drawn even when --seed is given, because the options are not parsed yet; prepareRun then
    // ignores it. With MPI the ranks settle on one value first, otherwise each would play a run of
    // its own.
    std::uint32_t randomSeed = std::random_device{}();
    if (mpi) {
        randomSeed = mpi->agreeOnSeed(randomSeed);
    }
    PreparedRun prepared;
    // Messages are collected instead of printed, since all ranks usually meet the same problem and
    // it should appear once.
    std::ostringstream problems;
    int status = prepareRun(args, randomSeed, leadOut, problems, prepared);
    if (mpi) {
        // A rank that cannot read its files must not leave the others waiting for it.
        const int agreed = mpi->agreeOnStatus(status);
        // All ranks leave with the agreed status. Rank 0 prints what it collected; another rank
        // adds its text, with its number, only if it failed itself. After --help the agreed status
        // is 0 and the text is already out.
        if (agreed != -1) {
            if (lead) {
                err << problems.str();
            } else if (status != -1 && !problems.str().empty()) {
                err << "rank " << mpi->rank() << ": " << problems.str();
            }
            return agreed;
        }
    } else if (status != -1) {
        err << problems.str();
        return status;
    }
    leadErr << problems.str();  // warnings

    const SimulateOptions* options = &prepared.options;
    SimulationRequest& request = prepared.request;
    const GameSettingsManager& settings = *prepared.settings;
    const LevelData& level = prepared.levels.getLevelData(0);
    int ranks = 1;
    if (mpi) {
        ranks = mpi->size();
        // All ranks must reach this call. It comes before the first spin, so copies of a file that
        // differ between machines stop the run instead of mixing two levels in one report.
        const std::string differ = mpi->compareInputs(hashOfInputs(prepared));
        if (!differ.empty()) {
            leadErr << "slotsim simulate: " << differ << "\n";
            return 2;
        }
        // Rounds up: 200,000 spins in chunks of 65,536 are 4 chunks, the last one shorter.
        const long long chunks = (request.paidSpins + request.chunkSpins - 1) /
                                 std::max<long long>(request.chunkSpins, 1);
        std::string refused;
        // An automatic bet depends on the spins before it, so the run cannot be split into
        // independent shares; runs to zero and the early stop are refused here as well. A single
        // rank may still use all three.
        if (ranks > 1 &&
            (request.runsToZero > 0 || request.autoMaxBet || request.precision > 0.0)) {
            refused =
                "over several processes slotsim plays fixed-bet runs only (no "
                "--runs-to-zero, --auto-max-bet or --precision)";
        } else if (ranks > chunks) {
            refused = std::to_string(ranks) + " ranks for " + std::to_string(chunks) + " chunk" +
                      (chunks == 1 ? "" : "s") +
                      ": give fewer ranks, more --spins or a smaller --chunk";
        }
        if (!refused.empty()) {
            leadErr << "slotsim simulate: " << refused << "\n";
            return 2;
        }
        // Tells the simulation which share is its own and how to reach the other ranks. The
        // transport belongs to the session, which outlives the run.
        request.rank = mpi->rank();
        request.ranks = ranks;
        request.transport = &mpi->transport();
        // mpirun binds a rank to one core when it starts few of them; its threads then share it.
        const int cores = usableCores();
        // An unknown core count, 0, gives no warning. The run goes on in either case, only slower.
        if (cores > 0 && cores < request.threads) {
            leadErr << "slotsim simulate: warning: rank 0 may run on " << cores << " core"
                    << (cores == 1 ? "" : "s") << " for " << request.threads
                    << " threads; start mpirun with --bind-to none\n";
        }
    }
    // Printed before playing, so that a run with a random seed can be repeated even if it is
    // interrupted.
    leadErr << "slotsim simulate: level " << options->levelDir << ", seed " << request.seed << ", "
            << request.threads << " thread" << (request.threads == 1 ? "" : "s");
    if (ranks > 1) {
        leadErr << " on each of " << ranks << " ranks";
    }
    leadErr << "\n";

    SimulationResult result;
    {
        // The enclosing block ends the progress display as soon as the simulation returns, so its
        // line is blanked before any message below is printed.
        ProgressLine progress(err, showProgress && lead);
        result = runSimulation(request, [&](const SimulationProgress& p) { progress.show(p); });
    }
    // Written to err and not to leadErr because a failure may concern one rank alone. Returning
    // here leaves all output files untouched.
    if (!result.failure.empty()) {
        err << "slotsim simulate: " << (lead ? "" : "rank " + std::to_string(request.rank) + ": ")
            << result.failure << "; the run is incomplete and no report is given\n";
        return 1;
    }
    if (!lead) {
        return 0;  // rank 0 reports the whole run
    }
    for (const std::string& warning : result.warnings) {
        err << "slotsim simulate: warning: " << warning << "\n";
    }

    Logger logger(options->reportPath);
    logger.displayReport(result.storage, *result.progress, settings, request.runsToZero > 0,
                         request.autoMaxBet);
    // The summary of the separate runs exists only for some requests. It must be added before
    // getReport below, so that the text holds both parts.
    if (result.runs) {
        logger.displayMultipleRunReport(result.runs->getMultipleSimulationsOutcome(),
                                        request.autoMaxBet, request.bet);
    }
    std::string reportText = logger.getReport();
    // Added to the text itself, so the note reaches standard output and the --report file alike.
    if (result.cutRounds > 0) {
        reportText += "\nRounds cut: " + Logger::formatWithCommas(result.cutRounds) +
                      " free-spin round" + (result.cutRounds == 1 ? " was" : "s were") +
                      " ended after " + Logger::formatWithCommas(request.maxSpinsPerRound) +
                      " spins; their remaining free spins are not in these figures\n";
    }
    out << reportText;
    // Goes to standard error, which keeps the report on standard output the same text as the file.
    if (request.precision > 0.0) {
        err << "slotsim simulate: RTP " << result.storage.getRtpInPercents() << " % +/- "
            << result.rounds.rtpHalfWidth95() << " points (95%) after "
            << Logger::formatWithCommas(result.paidSpins) << " paid spins"
            << (result.precisionReached ? "" : "; the spin limit came first") << "\n";
    }

    // The variable still holds -1 from the preparation. From here it is the exit status, and it
    // turns to 1 as soon as one file fails.
    status = 0;
    // A failed write is reported and the remaining files are still tried. An empty path means that
    // the output was not asked for.
    auto write = [&](const std::string& path, const std::string& text) {
        std::string writeError;
        if (!path.empty() && !writeFileAtomically(path, text, writeError)) {
            err << "slotsim simulate: " << writeError << "\n";
            status = 1;
        }
    };
    write(options->reportPath, reportText);
    if (!options->jsonPath.empty()) {
        // Takes the thread count from the result and not from the request, so the summary names
        // what the simulation reports as used.
        SimulationSummaryContext context{
            options->levelDir, request.seed,       result.threads, request.chunkSpins,
            request.bet,       request.autoMaxBet, ranks};
        write(options->jsonPath, simulationSummaryJson(result, context));
    }
    // One title serves both the separate plot and the one inside the PAR sheet.
    const std::string plotTitle =
        "slotsim " + options->levelDir + ", seed " + std::to_string(request.seed);
    if (!options->plotPath.empty()) {
        write(options->plotPath, simulationPlotSvg(result, plotTitle));
    }
    if (!options->parPath.empty()) {
        // Combines the simulated figures with the exact ones computed from the level. The bet is
        // passed as 0 when it was automatic, since no single amount then describes the run.
        const ParSheet sheet =
            buildParSheet(result, level, computeExactMachine(level), options->levelDir,
                          request.seed, request.autoMaxBet ? 0 : request.bet);
        const auto [jsonPath, htmlPath] = parSheetPaths(options->parPath);
        write(jsonPath, parSheetJson(sheet));
        // The page gets its own copy of the plot, so it is complete without --plot.
        write(htmlPath, parSheetHtml(sheet, simulationPlotSvg(result, plotTitle)));
    }
    return status;
}

}  // namespace slotsim
