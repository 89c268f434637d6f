// Spins per second of the simulation driver (what slotsim simulate runs) on every packaged
// machine, on one thread and on all cores, how well it scales against what the cores give
// independent runs, the cost of the driver's own bookkeeping around the spinner, and the peak
// memory of a long run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "engine/events/EventDispatcher.h"
#include "game/bonus/BonusGamesManager.h"
#include "game/economy/GameSettingsManager.h"
#include "game/outcome/Simulation.h"
#include "game/slot/DiscardingOutcomeStorage.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"

namespace {

struct LoadedLevel {
    LevelManager levels;
    BonusGamesManager bonus;
    bool ok = false;
};

const GameSettingsManager& settings() {
    static const GameSettingsManager manager(std::string(SLOTS_SOURCE_DIR) +
                                             "/content/data/GameSettings.json");
    return manager;
}

LoadedLevel& level(const std::string& dir) {
    static std::map<std::string, LoadedLevel> cache;
    LoadedLevel& entry = cache[dir];
    if (!entry.ok) {
        std::ifstream file(dir + "/LevelConfig.json");
        std::stringstream text;
        text << file.rdbuf();
        engine::json::ConfigReport report(dir);
        entry.ok = entry.levels.load(text.str(), 0, report);
        std::vector<std::string> errors;
        if (entry.ok) {
            entry.bonus.loadForLevel(entry.levels.getLevelData(0), dir + "/", 0, errors);
        }
    }
    return entry;
}

SimulationRequest requestFor(LoadedLevel& loaded, long long paidSpins, int threads) {
    SimulationRequest request;
    request.level = &loaded.levels.getLevelData(0);
    request.settings = &settings();
    request.magiLairData = loaded.bonus.getMagiLairData(0);
    request.pickAnObjectData = loaded.bonus.getPickAnObjectData(0);
    request.paidSpins = paidSpins;
    request.bet = 10000;
    request.seed = 7;
    request.threads = threads;
    return request;
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// cpu_utilization (CPU time over wall time and threads) tells the time the threads waited,
// for the tail of the run or for cores busy with other work, from the time they spun:
// cpu_ns_per_spin rises when the cores themselves get slower under load.
void simulate(benchmark::State& state, const std::string& dir, int threads) {
    LoadedLevel& loaded = level(dir);
    if (!loaded.ok || !settings().isLoaded()) {
        state.SkipWithError("level or settings did not load");
        return;
    }
    const long long paidSpins = state.range(0);
    long long spins = 0;
    double rtp = 0.0;
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        SimulationResult result = runSimulation(requestFor(loaded, paidSpins, threads));
        wallSeconds += secondsSince(start);
        cpuSeconds += processCpuSeconds() - cpuBefore;
        spins += result.storage.getSpinsCount();
        rtp = result.storage.getRtpInPercents();
    }
    state.counters["spins_per_second"] =
        benchmark::Counter(static_cast<double>(spins), benchmark::Counter::kIsRate);
    state.counters["spins_per_second_per_thread"] =
        benchmark::Counter(static_cast<double>(spins) / threads, benchmark::Counter::kIsRate);
    state.counters["rtp_percent"] = rtp;
    state.counters["cpu_utilization"] = cpuSeconds / (wallSeconds * threads);
    state.counters["cpu_ns_per_spin"] = cpuSeconds * 1e9 / static_cast<double>(spins);
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double spinsPerSecond(const SimulationResult& result) {
    return result.seconds > 0.0
               ? static_cast<double>(result.storage.getSpinsCount()) / result.seconds
               : 0.0;
}

// Parallel efficiency, measured so that a shared or boosting machine cannot fake it. Each
// iteration is one round of three runs on the same machine, one after the other:
//  - one simulation on one thread (range(0) paid spins);
//  - `cores` one-thread simulations at once, each in its own thread with its own seed and
//    nothing shared but the level: what the cores give work that shares nothing, the ceiling
//    of any program on this machine at this moment;
//  - one simulation on `cores` threads (cores x range(0) paid spins).
// parallel_efficiency is all-thread speed over cores x one-thread speed; machine_efficiency is
// the same ratio for the independent runs (below 1 when one core alone runs faster than all of
// them together: turbo clocks, host threads sharing a core, other guests); program_efficiency
// is the all-thread run over the independent runs, what the driver itself loses by sharing
// chunks, merges and memory. Counters are medians over the rounds; run with
// --benchmark_filter=Scaling on an otherwise idle machine.
void scaling(benchmark::State& state, const std::string& dir) {
    LoadedLevel& loaded = level(dir);
    if (!loaded.ok || !settings().isLoaded()) {
        state.SkipWithError("level or settings did not load");
        return;
    }
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const long long paidSpins = state.range(0);
    std::vector<double> one;
    std::vector<double> independent;
    std::vector<double> all;
    std::vector<double> parallel;
    std::vector<double> machine;
    std::vector<double> program;
    std::vector<double> utilization;
    for (auto _ : state) {
        const double oneSps = spinsPerSecond(runSimulation(requestFor(loaded, paidSpins, 1)));

        std::vector<double> each(static_cast<std::size_t>(cores), 0.0);
        std::vector<std::thread> runs;
        for (int i = 0; i < cores; ++i) {
            runs.emplace_back([&, i] {
                SimulationRequest request = requestFor(loaded, paidSpins, 1);
                request.seed = 7 + static_cast<std::uint32_t>(i);
                each[static_cast<std::size_t>(i)] = spinsPerSecond(runSimulation(request));
            });
        }
        for (auto& run : runs) {
            run.join();
        }
        double independentSps = 0.0;
        for (double sps : each) {
            independentSps += sps;
        }

        const double cpuBefore = processCpuSeconds();
        const SimulationResult result = runSimulation(requestFor(loaded, paidSpins * cores, cores));
        const double cpuSeconds = processCpuSeconds() - cpuBefore;
        const double allSps = spinsPerSecond(result);

        one.push_back(oneSps);
        independent.push_back(independentSps);
        all.push_back(allSps);
        parallel.push_back(allSps / (cores * oneSps));
        machine.push_back(independentSps / (cores * oneSps));
        program.push_back(allSps / independentSps);
        utilization.push_back(cpuSeconds / (result.seconds * cores));
    }
    state.counters["cores"] = cores;
    state.counters["one_thread_sps"] = median(one);
    state.counters["independent_sps"] = median(independent);
    state.counters["all_threads_sps"] = median(all);
    state.counters["parallel_efficiency"] = median(parallel);
    state.counters["machine_efficiency"] = median(machine);
    state.counters["program_efficiency"] = median(program);
    state.counters["cpu_utilization"] = median(utilization);
}

// The spinner alone as the driver uses it: chunks seeded like the simulation's, each paid spin
// followed by its free spins, a game mode manager following every spin's triggers, and a sink
// that keeps nothing. Returns the spins played.
long long spinnerOnly(const LevelData& data, long long paidSpins, long long chunkSpins) {
    long long spins = 0;
    for (long long chunk = 0; chunk * chunkSpins < paidSpins; ++chunk) {
        engine::EventDispatcher dispatcher;
        DiscardingOutcomeStorage outcome;
        GameModeManager modes(dispatcher);
        Spinner spinner(modes, outcome);
        RandomNumberGenerator::seed(chunkSeed(7, chunk, 0));
        modes.setLevelData(&data);
        const long long paid = std::min(chunkSpins, paidSpins - chunk * chunkSpins);
        for (long long i = 0; i < paid; ++i) {
            do {
                spinner.spin();
                modes.updateGameMode(spinner.getTriggerDetector().getTriggerTransitions());
                ++spins;
            } while (modes.getCurrentGameMode() != GameMode::Default && spins < 100 * paidSpins);
        }
        benchmark::DoNotOptimize(outcome.winCount);
    }
    return spins;
}

// What the driver adds per spin around the spinner (statistics, pay table, experience, mode
// bookkeeping, bonus games): a one-thread simulation minus the same paid spins of the bare
// spinner, in process CPU time (so waiting for a busy core does not count), alternated in short
// runs so that both see the same machine.
void bookkeeping(benchmark::State& state, const std::string& dir) {
    LoadedLevel& loaded = level(dir);
    if (!loaded.ok || !settings().isLoaded()) {
        state.SkipWithError("level or settings did not load");
        return;
    }
    const SimulationRequest request = requestFor(loaded, state.range(0), 1);
    double simulated = 0.0;
    double bare = 0.0;
    long long simulatedSpins = 0;
    long long bareSpins = 0;
    for (auto _ : state) {
        double before = processCpuSeconds();
        SimulationResult result = runSimulation(request);
        simulated += processCpuSeconds() - before;
        simulatedSpins += result.storage.getSpinsCount();
        before = processCpuSeconds();
        bareSpins += spinnerOnly(*request.level, request.paidSpins, request.chunkSpins);
        bare += processCpuSeconds() - before;
    }
    const double simulatedNs = simulated * 1e9 / static_cast<double>(simulatedSpins);
    const double bareNs = bare * 1e9 / static_cast<double>(bareSpins);
    state.counters["simulation_ns_per_spin"] = simulatedNs;
    state.counters["spinner_ns_per_spin"] = bareNs;
    state.counters["bookkeeping_ns_per_spin"] = simulatedNs - bareNs;
}

// Peak resident memory after a long run; ru_maxrss only grows, so run this one alone
// (--benchmark_filter=PeakMemory) for a clean figure.
void peakMemory(benchmark::State& state, const std::string& dir) {
    LoadedLevel& loaded = level(dir);
    if (!loaded.ok) {
        state.SkipWithError("level did not load");
        return;
    }
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (auto _ : state) {
        SimulationResult result = runSimulation(requestFor(loaded, state.range(0), threads));
        benchmark::DoNotOptimize(result.storage.getSpinsCount());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The statistics storage alone: one spin booked with a win a third of the time, drawn from a
// short list of rewards like a pay table's.
void bookSpins(benchmark::State& state) {
    LoadedLevel& loaded = level(std::string(SLOTS_SOURCE_DIR) + "/content/levels/level0");
    if (!loaded.ok) {
        state.SkipWithError("level did not load");
        return;
    }
    const LevelData& data = loaded.levels.getLevelData(0);
    SimulatorOutcomeStorage storage;
    storage.reset(0, data);
    std::vector<std::vector<WinData>> spins(4096);
    std::mt19937 generator(3);
    const auto& tiles = data.tiles.at(GameMode::Default);
    for (auto& wins : spins) {
        if (generator() % 3 == 0) {
            WinData win;
            win.tile = &tiles[generator() % tiles.size()];
            win.credits = 5 * (1 + static_cast<int>(generator() % 40));
            win.matchCount = 3 + static_cast<int>(generator() % 3);
            wins.push_back(win);
        }
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& wins = spins[i++ & 4095];
        storage.spinIsStarting(10000);
        if (!wins.empty()) {
            storage.addWin(wins);
        }
        storage.spinIsEnded();
    }
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(storage.getSpinsCount());
}

int registerAll() {
    benchmark::RegisterBenchmark("OutcomeStorage/bookSpin", bookSpins);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::filesystem::path root = std::filesystem::path(SLOTS_SOURCE_DIR) / "content/levels";
    std::vector<std::filesystem::path> dirs;
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(root, code)) {
        if (std::filesystem::exists(entry.path() / "LevelConfig.json")) {
            dirs.push_back(entry.path());
        }
    }
    std::sort(dirs.begin(), dirs.end());
    for (const auto& dir : dirs) {
        const std::string name = dir.filename().string();
        benchmark::RegisterBenchmark(("Bookkeeping/" + name).c_str(), bookkeeping, dir.string())
            ->Arg(100'000)
            ->Iterations(20)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Simulate/" + name + "/threads:1").c_str(), simulate,
                                     dir.string(), 1)
            ->Arg(2'000'000)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(
            ("Simulate/" + name + "/threads:" + std::to_string(cores)).c_str(), simulate,
            dir.string(), cores)
            ->Arg(20'000'000)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const auto& dir : dirs) {
        benchmark::RegisterBenchmark(("Scaling/" + dir.filename().string()).c_str(), scaling,
                                     dir.string())
            ->Arg(4'000'000)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    if (!dirs.empty()) {
        benchmark::RegisterBenchmark("PeakMemory/level0/100M", peakMemory,
                                     (root / "level0").string())
            ->Arg(100'000'000)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return 0;
}

const int registered = registerAll();

}  // namespace

BENCHMARK_MAIN();
