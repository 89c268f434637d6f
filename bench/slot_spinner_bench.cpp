/*
 * Times spins on the four packaged machines and compares them with the bare cost of the random
 * words they use. Each benchmark hands a level folder to spinLevel, which loads the level,
 * connects the mode manager and the spinner, and spins in the timed loop. With mode updates on,
 * the triggers found by a spin go back to the mode manager before the next one.
 * RandomNumberGenerator is shared by the whole process, so every call seeds it again.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "engine/events/EventDispatcher.h"
#include "game/slot/DiscardingOutcomeStorage.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"

namespace {

void spinLevel(benchmark::State& state, const char* levelDir, bool followModes) {
    std::ifstream file(std::string(SLOTS_SOURCE_DIR) + "/" + levelDir + "/LevelConfig.json");
    std::stringstream text;
    text << file.rdbuf();
    LevelManager levels;
    if (!levels.load(text.str(), 0)) {
        state.SkipWithError("level did not load");
        return;
    }
    engine::EventDispatcher dispatcher;
    DiscardingOutcomeStorage outcome;
    GameModeManager modes(dispatcher);
    Spinner spinner(modes, outcome);
    // The mode manager gets a pointer to data owned by levels, which lives to the end of the
    // function. Index 0 is the one the level was loaded under.
    modes.setLevelData(&levels.getLevelData(0));
    // Seeding comes last in the set-up, so every call spins from the same starting point.
    RandomNumberGenerator::seed(42);
    // A clock of its own, because the counters below need the total time of the loop as a plain
    // number.
    const auto spinStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        spinner.spin();
        if (followModes) {
            modes.updateGameMode(spinner.getTriggerDetector().getTriggerTransitions());
        }
    }
    const double spinSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - spinStart).count();
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(outcome.winCount);

    // The same run's reference: the bare generator drawing the words those spins drew, the
    // floor no spin path can go below. spin_ns over generator_ns shows how far above it is.
    const std::uint64_t words = RandomNumberGenerator::engine().wordsDrawn();
    BufferedMersenneTwister bare(42);
    std::uint32_t sink = 0;
    const auto wordsStart = std::chrono::steady_clock::now();
    for (std::uint64_t i = 0; i < words; ++i) {
        // Mixing every word into sink, which is handed to DoNotOptimize afterwards, keeps the
        // compiler from dropping the loop.
        sink ^= static_cast<std::uint32_t>(bare());
    }
    const double wordSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wordsStart).count();
    benchmark::DoNotOptimize(sink);
    // At least 1, so the divisions below never divide by zero.
    const double spins =
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["words_per_spin"] = static_cast<double>(words) / spins;
    state.counters["spin_ns"] = spinSeconds * 1e9 / spins;
    state.counters["generator_ns"] = wordSeconds * 1e9 / spins;
    // The number of spins cancels out, so the totals are enough: 300 ns a spin against 60 ns for
    // its words gives 5.
    state.counters["times_generator"] = wordSeconds > 0 ? spinSeconds / wordSeconds : 0.0;
}

void BM_SpinLevel0(benchmark::State& state) {
    spinLevel(state, "content/levels/level0", false);
}
void BM_SpinLevel0WithModeUpdates(benchmark::State& state) {
    spinLevel(state, "content/levels/level0", true);
}
// The other packaged machines take the paths level0 does not: multipliers and expanding
// wilds (level1), stacks, mystery tiles, rubies and moving stickies (level2), right-to-left,
// non-consecutive and precise rules (level3).
void BM_SpinLevel1WithModeUpdates(benchmark::State& state) {
    spinLevel(state, "content/levels/level1", true);
}
void BM_SpinLevel2WithModeUpdates(benchmark::State& state) {
    spinLevel(state, "content/levels/level2", true);
}
void BM_SpinLevel3WithModeUpdates(benchmark::State& state) {
    spinLevel(state, "content/levels/level3", true);
}

}  // namespace

BENCHMARK(BM_SpinLevel0);
BENCHMARK(BM_SpinLevel0WithModeUpdates);
BENCHMARK(BM_SpinLevel1WithModeUpdates);
BENCHMARK(BM_SpinLevel2WithModeUpdates);
BENCHMARK(BM_SpinLevel3WithModeUpdates);
BENCHMARK_MAIN();
