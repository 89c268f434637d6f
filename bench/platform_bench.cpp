// Costs of the platform services the game leans on every frame or every spin: value
// conversion of backend answers, the key/value store flushed after each change, search-path
// lookups, property lists, and unpacking a level bundle.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/archive/ZipArchive.h"
#include "engine/archive/ZipExtractor.h"
#include "engine/files/FileUtils.h"
#include "engine/files/PropertyList.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/value/ValueJson.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// Makes an empty folder of this name under a temporary folder that carries the process id, so two
// runs at the same time do not touch each other's files.
fs::path scratch(const std::string& name) {
    fs::path path =
        fs::temp_directory_path() / ("platform-bench-" + std::to_string(getpid())) / name;
    // Clears what an earlier call with the same name left behind. Removing a path that does not
    // exist is no error, so a first call passes as well.
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

// A backend class answer: 100 rows of mixed fields.
Value backendAnswer() {
    ValueVector rows;
    for (int i = 0; i < 100; ++i) {
        // Row 3, for example, has objectId "id3", reward 750, weight 3.5, enabled false and the
        // title "Daily bonus day 3", so strings, whole numbers, fractions and flags all take part
        // in the conversion.
        rows.push_back(Value(ValueMap{{"objectId", Value("id" + std::to_string(i))},
                                      {"reward", Value(i * 250)},
                                      {"weight", Value(0.5 + i)},
                                      {"enabled", Value(i % 2 == 0)},
                                      {"title", Value("Daily bonus day " + std::to_string(i))}}));
    }
    return Value(ValueMap{{"results", Value(std::move(rows))}});
}

void BM_ValueFromJson(benchmark::State& state) {
    std::string text = valueToJson(backendAnswer());
    for (auto _ : state) {
        benchmark::DoNotOptimize(valueFromJson(text));
    }
    // The iteration count is final only after the loop. Times the length of the text, it gives the
    // bytes parsed, which the library reports as a rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ValueFromJson);

void BM_ValueToJson(benchmark::State& state) {
    Value answer = backendAnswer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(valueToJson(answer));
    }
}
BENCHMARK(BM_ValueToJson);

// The player's state is saved after every change: seven keys set, then a durable flush.
void BM_KeyValueStoreSaveAfterSpin(benchmark::State& state) {
    fs::path folder = scratch("store");
    KeyValueStore store((folder / KeyValueStore::FILE_NAME).string());
    // These keys are never changed again. They only set how much the store holds while the loop
    // changes two others.
    for (int i = 0; i < state.range(0); ++i) {
        store.setStringForKey("module_key_" + std::to_string(i), "value " + std::to_string(i));
    }
    long long credits = 1000000;
    for (auto _ : state) {
        // Credits fall by one each round (999999, 999998 and so on), so no round sets a value that
        // is already stored.
        store.setStringForKey("player_credits_key", std::to_string(--credits));
        store.setStringForKey("player_total_spins", std::to_string(credits));
        if (!store.flush()) {
            state.SkipWithError("flush failed");
        }
    }
    store.flush();
    fs::remove_all(folder);
}
// With the two player keys, the store holds 12 or 202 entries, which shows how the cost of a save
// grows with the size of the store.
BENCHMARK(BM_KeyValueStoreSaveAfterSpin)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_KeyValueStoreGet(benchmark::State& state) {
    fs::path folder = scratch("store-get");
    KeyValueStore store((folder / KeyValueStore::FILE_NAME).string());
    for (int i = 0; i < 200; ++i) {
        store.setIntegerForKey("key_" + std::to_string(i), i);
    }
    for (auto _ : state) {
        // key_150 is among the 200 keys set above, so this measures a hit and the default 0 is not
        // what comes back.
        benchmark::DoNotOptimize(store.getIntegerForKey("key_150", 0));
    }
    // Writes the keys out while their folder still exists. The store itself is destroyed only at
    // the end of the function, after the folder is gone.
    store.flush();
    fs::remove_all(folder);
}
BENCHMARK(BM_KeyValueStoreGet);

// A picture found in the last of ten search paths (the level's folders come last).
void BM_FullPathForFilename(benchmark::State& state) {
    fs::path root = scratch("search");
    FileUtils files;
    files.setDefaultResourceRootPath(root.string());
    for (int i = 0; i < 10; ++i) {
        fs::create_directories(root / ("folder" + std::to_string(i)));
        files.addSearchPath("folder" + std::to_string(i));
    }
    // Only folder9, added last, holds the picture; the other nine folders are empty. The temporary
    // stream closes at the end of this statement, so the file is complete before the first lookup.
    std::ofstream(root / "folder9" / "reel.png") << "x";
    for (auto _ : state) {
        benchmark::DoNotOptimize(files.fullPathForFilename("reel.png"));
    }
    fs::remove_all(root);
}
BENCHMARK(BM_FullPathForFilename);

void BM_PropertyListRoundTrip(benchmark::State& state) {
    auto format = state.range(0) == 0 ? PropertyListFormat::Xml : PropertyListFormat::Binary;
    Value answer = backendAnswer();
    for (auto _ : state) {
        // One round covers both directions, writing the list and reading it back, so the two costs
        // cannot be told apart in the result.
        benchmark::DoNotOptimize(parsePropertyList(serializePropertyList(answer, format)));
    }
    state.SetLabel(state.range(0) == 0 ? "xml" : "binary");
}
BENCHMARK(BM_PropertyListRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A level bundle part: 40 files of 16 KiB, made by the zip tool, unpacked all-or-nothing.
void BM_ZipExtractBundle(benchmark::State& state) {
    fs::path root = scratch("zip");
    fs::create_directories(root / "content" / "gfx");
    for (int i = 0; i < 40; ++i) {
        // Each file repeats a single letter, starting again at 'a' with tile 26, so the contents
        // compress very well. The stream closes with the statement, which leaves every file
        // complete before zip reads it.
        std::ofstream(root / "content" / "gfx" / ("tile" + std::to_string(i) + ".png"))
            << std::string(16384, static_cast<char>('a' + i % 26));
    }
    // Changing into the content folder first keeps the entry names relative, such as
    // gfx/tile0.png, instead of carrying the temporary path.
    std::string command = "cd '" + (root / "content").string() + "' && zip -q -r '" +
                          (root / "bundle.zip").string() + "' .";
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError("zip not installed");
        return;
    }
    auto archive = ZipArchive::openFile((root / "bundle.zip").string());
    int round = 0;
    for (auto _ : state) {
        // Each round unpacks into a new folder (out0, out1 and so on), so none meets the files of
        // an earlier one. The archive was opened once before the loop, and opening it is not
        // timed.
        auto result =
            extractZipArchive(*archive, (root / ("out" + std::to_string(round++))).string());
        if (!result.ok) {
            state.SkipWithError(result.error.c_str());
        }
    }
    fs::remove_all(root);
}
BENCHMARK(BM_ZipExtractBundle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
