// What analytics costs the main thread: signing a request body, and storing events (every event
// rewrites its session's whole queue in SQLite, so a long session costs more per event).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/storage/KeyValueStore.h"
#include "game/modulecommon/Base64.h"
#include "game/modulecommon/GameAnalyticsHandler.h"
#include "game/modulecommon/Hmac.h"

namespace {

// The digest's 32 raw bytes are encoded, not a hex text of them, so the Base64 result is 44
// characters whatever the body size.
void BM_SignBody(benchmark::State& state) {
    const std::string body(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        const auto digest = Hmac::compute("16813a12f718bc5c620f56944e1abc3ea13ccbac", body);
        benchmark::DoNotOptimize(
            Base64::encode(std::string_view(reinterpret_cast<const char*>(digest.data()), 32)));
    }
    // Counts body bytes only, so the reported rate is hashing throughput: 10 iterations over 1024
    // bytes count as 10240.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// At 1 KB the fixed cost of the key setup and the encoding weighs most; at 1 MB the hashing hides
// it.
BENCHMARK(BM_SignBody)->Arg(1024)->Arg(64 * 1024)->Arg(1024 * 1024);

// Posting `range` design events into a fresh session, stored in a real database file.
void BM_PostEventsIntoSession(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "slots-analytics-bench";
    // The folder name is the same on every run, so files left by an interrupted run have to go
    // first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    engine::KeyValueStore store((folder / "UserDefault.json").string());
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration must start with an empty queue. The previous handler was destroyed at the
        // end of its loop body, before its database is removed here.
        std::filesystem::remove(folder / "GA_events.db3");
        GameAnalyticsServices services;
        services.store = &store;
        services.databasePath = (folder / "GA_events.db3").string();
        // A constant time and a silent log keep the system clock and console output out of the
        // measurement.
        services.clock = [] { return std::int64_t{1766491200}; };
        services.log = [](const std::string&) {};
        services.deviceParams = [] {
            return GameAnalyticsRequestParams{"android", 2, "rest api v2", "android 13", "Pixel 7",
                                              "Google",  1};
        };
        auto handler = std::make_unique<GameAnalyticsHandler>(services);
        handler->initGA("player-1");
        state.ResumeTiming();
        for (int i = 0; i < state.range(0); ++i) {
            handler->postEvent(GA_EVENT_DESIGN, {{"event_id", engine::Value("Spin:Bet")},
                                                 {"value", engine::Value(100.0)}});
        }
    }
    // An item is one event, so 3 iterations of 100 posts count as 300, and comparing the rates of
    // the three sizes shows how the cost per event changes with session length.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PostEventsIntoSession)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
