#include <benchmark/benchmark.h>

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
    modes.setLevelData(&levels.getLevelData(0));
    RandomNumberGenerator::seed(42);
    for (auto _ : state) {
        spinner.spin();
        if (followModes) {
            modes.updateGameMode(spinner.getTriggerDetector().getTriggerTransitions());
        }
    }
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(outcome.winCount);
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
