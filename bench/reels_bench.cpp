// Frame time of the reel area at 1280x720 on SDL's CPU renderer, with the in-level bar's layout
// over it: while the reels spin, and while a win is shown with its line, pulsing tiles and
// running borders. The reels are the packaged fruit machine's, with the generated pictures.
#include <benchmark/benchmark.h>

#include "bench/HeadlessScreen.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/PlatformView.h"
#include "engine/ui/Widget.h"
#include "tests/reels/ReelsStage.h"

namespace {

using reels_test::FRAME;
using reels_test::ReelsStage;

bool addHud(ReelsStage& stage) {
    engine::LayoutFile hud = engine::LayoutLoader::load("HUDLayer.csb");
    if (hud.ok) {
        hud.root->setContentSize(engine::Size(reels_test::DESIGN_WIDTH, reels_test::DESIGN_HEIGHT));
        engine::doLayout(hud.root.get());
        stage.scene->addChild(hud.root, 1);
    }
    return hud.ok;
}

void BM_ReelsSpinningFrame(benchmark::State& state) {
    ReelsStage stage(0);
    std::unique_ptr<engine::PlatformView> view = bench::headlessPhone(stage.director);
    state.counters["hud"] = addHud(stage) ? 1.0 : 0.0;
    RandomNumberGenerator::seed(5);
    stage.startSpin();
    stage.step(0.5f);
    float spun = 0.5f;
    for (auto _ : state) {
        if (spun > 1.5f) {
            stage.grid->startSpin();  // keeps the reels at full speed: the stop never comes
            spun = 0.0f;
        }
        stage.director.step(FRAME);
        spun += FRAME;
        view->renderFrame(stage.director);
    }
}
BENCHMARK(BM_ReelsSpinningFrame)->Unit(benchmark::kMillisecond);

void BM_ReelsWinPresentationFrame(benchmark::State& state) {
    ReelsStage stage(0);
    std::unique_ptr<engine::PlatformView> view = bench::headlessPhone(stage.director);
    state.counters["hud"] = addHud(stage) ? 1.0 : 0.0;
    RandomNumberGenerator::seed(11);
    const WinData* win = nullptr;
    for (int i = 0; i < 400 && win == nullptr; ++i) {
        stage.spinToEnd();
        for (const WinData& candidate : stage.slot.spinner.getWinDetector().getWinDataArray()) {
            if (candidate.winlineId >= 0 && win == nullptr) {
                win = &candidate;
            }
        }
    }
    if (win == nullptr) {
        state.SkipWithError("no line win");
        return;
    }
    stage.winlines->displayWinline(win->winlineId);
    stage.grid->displayGenericWinAnimations(win->positions);
    stage.grid->displayWinBorderAnimations(win->positions, 1.0f, true);
    state.counters["tiles"] = static_cast<double>(win->positions.size());
    for (auto _ : state) {
        stage.director.step(FRAME);
        view->renderFrame(stage.director);
    }
}
BENCHMARK(BM_ReelsWinPresentationFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
