// Loading a skeleton of `range` bones in one chain, each with a slot on a region of its own and
// keyed in one animation: n log n in the bones (names are looked up through indexes).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/files/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonData.h"
#include "tests/support/SkeletonChain.h"

namespace {

namespace fs = std::filesystem;

void writeChain(const fs::path& dir, int bones) {
    const SkeletonChainFiles files = skeletonChain(bones);
    std::ofstream(dir / "chain.json") << files.json;
    std::ofstream(dir / "chain.atlas") << files.atlas;
}

void BM_LoadSkeletonChain(benchmark::State& state) {
    engine::Director director;
    const fs::path dir =
        fs::temp_directory_path() / ("skeleton-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(SLOTS_SOURCE_DIR) / "tests/engine/skeleton/data/parts.png",
                  dir / "parts.png", fs::copy_options::overwrite_existing);
    engine::FileUtils::getInstance().addSearchPath(dir.string(), true);
    writeChain(dir, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string error;
        auto data = engine::loadSkeletonData("chain.json", "chain.atlas", 1.0f, &error);
        if (!data) {
            state.SkipWithError(error.substr(0, 200).c_str());
            break;
        }
        benchmark::DoNotOptimize(data.get());
    }
    state.SetComplexityN(state.range(0));
    engine::FileUtils::getInstance().removeSearchPath(dir.string());
    engine::TextureCache::getInstance().removeAllTextures();
    fs::remove_all(dir);
}
BENCHMARK(BM_LoadSkeletonChain)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
