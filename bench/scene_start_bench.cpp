// How long a level takes from the program's start to its first drawn frame (target: under
// one second), in process and as the whole `slots` program.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/platform/PlatformView.h"
#include "engine/scene/Director.h"
#include "game/app/ContentLocator.h"
#include "game/app/SlotsApplication.h"

namespace {

// The folder is created if missing and otherwise kept as it is, so every benchmark and every later
// run shares it, with whatever files are already there.
std::string writableFolder() {
    const auto dir = std::filesystem::temp_directory_path() / "slots-start-bench";
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Each round builds a whole application, starts it, advances one step, draws and captures one
// frame. Tearing the application down at the end of the round is timed too.
void BM_LevelStartToFirstFrame(benchmark::State& state) {
    ::setenv("SLOTS_WRITABLE_PATH", writableFolder().c_str(), 1);
    // The argument picks both the name and the index, which must agree: 2 gives "level2" and
    // levelIndex 2.
    const std::string level = "level" + std::to_string(state.range(0));
    ContentRoots roots;
    roots.packaged = std::string(SLOTS_SOURCE_DIR) + "/content/";
    roots.generated = std::string(SLOTS_CONTENT_DIR) + "/";
    for (auto _ : state) {
        SlotsOptions options;
        options.headless = true;
        options.level = level;
        options.levelIndex = static_cast<int>(state.range(0));
        options.levelGiven = true;
        // Both streams are declared before the application and so are destroyed after it, which
        // keeps them valid for as long as it exists.
        std::ostringstream out;
        std::ostringstream err;
        SlotsApplication application(options, roots, out, err);
        std::string error;
        if (!application.start(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        application.getDirector().step(1.0f / 60.0f);
        application.getView().renderFrame(application.getDirector());
        benchmark::DoNotOptimize(application.getView().captureFrame());
    }
}
BENCHMARK(BM_LevelStartToFirstFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_ProgramStartToFirstFrame(benchmark::State& state) {
    // The command goes through a shell, so the leading assignments apply to that one program only,
    // unlike setenv above, which changes this process. SLOTS_PROGRAM has to be a string literal,
    // as it is joined to its neighbours at compile time.
    const std::string command = "SLOTS_WRITABLE_PATH=" + writableFolder() +
                                " SLOTS_AUDIO=silent " SLOTS_PROGRAM
                                " --headless --level level0 --max-frames 1 --screenshots " +
                                writableFolder() + "/shots --screenshot-every 1 >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("slots failed");
            return;
        }
    }
}
BENCHMARK(BM_ProgramStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
