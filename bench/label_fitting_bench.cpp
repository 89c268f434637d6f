// What fitting a caption costs when a popup opens: each step down re-measures the text with
// the real fonts.
#include <benchmark/benchmark.h>

#include "engine/scene/Director.h"
#include "engine/ui/Text.h"
#include "game/modulecommon/CommonModuleUtils.h"

namespace {

void BM_FitPopupDescription(benchmark::State& state) {
    engine::Director director;
    const std::string description =
        "Spin the wheel every four hours to collect free coins, and come back tomorrow for a "
        "bigger bonus: seven days in a row doubles every prize on the last day.";
    float size = 0.0f;
    for (auto _ : state) {
        // A new label is needed each time: fitting shrinks it, so a reused one would start at the
        // fitted size. Its creation is therefore timed too.
        auto text = engine::Text::create(description, "", static_cast<float>(state.range(0)));
        text->setTextAreaSize(engine::Size(600, 160));
        size = CommonModuleUtils::autofitString(text.get());
        benchmark::DoNotOptimize(size);
    }
    // Reports the size from the last iteration; every iteration fits the same text from the same
    // start.
    state.counters["final_size"] = size;
}
// The argument is the starting font size, so 80 has further to step down than 40 to reach the same
// fit.
BENCHMARK(BM_FitPopupDescription)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond);

void BM_FitAmountThatAlreadyFits(benchmark::State& state) {
    engine::Director director;
    // One label serves the whole loop, since a fit that changes nothing leaves the next call the
    // same work.
    auto amount = engine::TextBMFont::create("1,250,000", "fonts/gold_big.fnt");
    amount->setTextAreaSize(engine::Size(1200, 200));
    for (auto _ : state) {
        benchmark::DoNotOptimize(CommonModuleUtils::autofitString(amount.get()));
    }
}
BENCHMARK(BM_FitAmountThatAlreadyFits)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
