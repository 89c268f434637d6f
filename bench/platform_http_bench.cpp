// Round trips of the HTTP client against a loopback server: the cost of one backend request
// from send to its completion on the main thread, alone and 64 at once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "engine/network/HttpClient.h"
#include "engine/threading/MainThreadQueue.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using namespace engine;

void runRequests(benchmark::State& state, int parallel) {
    test_support::LoopbackHttpServer server;
    server.setRoute("/1/classes/Ads", test_support::HttpRoute{200, std::string(2000, 'j')});
    MainThreadQueue queue;
    HttpClient client(queue);
    for (auto _ : state) {
        int done = 0;
        for (int i = 0; i < parallel; ++i) {
            client.send(HttpRequest{HttpMethod::Get, server.url("/1/classes/Ads")},
                        [&done](const HttpResponse&) { ++done; });
        }
        while (done < parallel) {
            if (queue.drain() == 0) {
                std::this_thread::yield();
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * parallel);
}

void BM_HttpGetRoundTrip(benchmark::State& state) {
    runRequests(state, 1);
}
BENCHMARK(BM_HttpGetRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Http64ParallelGets(benchmark::State& state) {
    runRequests(state, 64);
}
BENCHMARK(BM_Http64ParallelGets)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
