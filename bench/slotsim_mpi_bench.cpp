// Spins per second of one slotsim run spread over 4 MPI ranks of 3 threads against one
// process of 12 threads, on this machine (aim: within 5%). The whole command is timed,
// the launcher's start included.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Takes the number after the first "spins": in the report. The mark is 8 characters long, and
// atoll skips blanks and stops at the first character that is not a digit. A file that cannot be
// read leaves no text to search, so the result is 0.
long long spinsOf(const std::string& jsonPath) {
    std::ifstream file(jsonPath);
    std::stringstream text;
    text << file.rdbuf();
    const std::string json = text.str();
    const std::size_t at = json.find("\"spins\":");
    return at == std::string::npos ? 0 : std::atoll(json.c_str() + at + 8);
}

void runSlotsim(benchmark::State& state, const std::string& launcher, int threads) {
    ::setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    ::setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
    // The thread count in the name, 12 or 3, keeps the two benchmarks from overwriting each
    // other's report.
    const std::string json = "/tmp/slotsim_mpi_bench_" + std::to_string(threads) + ".json";
    const std::string command = launcher + SLOTSIM_BINARY + std::string(" --level ") +
                                SLOTS_SOURCE_DIR + "/content/levels/level1 --settings " +
                                SLOTS_SOURCE_DIR +
                                "/content/data/GameSettings.json --spins 60000000 --seed 1 "
                                "--threads " +
                                std::to_string(threads) + " --json " + json + " > /dev/null 2>&1";
    long long spins = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("slotsim failed");
            return;
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Only the command itself is timed; reading the report comes after the clock has stopped.
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        spins += spinsOf(json);
    }
    // Total spins over total time: 180000000 spins in 60 s give 3000000.
    state.counters["spins_per_second"] = seconds > 0.0 ? static_cast<double>(spins) / seconds : 0;
}

void BM_OneProcessTwelveThreads(benchmark::State& state) {
    runSlotsim(state, "", 12);
}
void BM_FourRanksThreeThreads(benchmark::State& state) {
    // The launcher text ends in a blank because the program's path follows directly. Four ranks of
    // 3 threads equal the 12 of the single process, and without binding, a rank's threads may run
    // on any core.
    runSlotsim(state, "mpirun --oversubscribe --bind-to none -np 4 ", 3);
}

// UseManualTime makes the library take the times given to SetIterationTime.
BENCHMARK(BM_OneProcessTwelveThreads)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_FourRanksThreeThreads)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
