// Costs of the screens' layouts: loading a file into a tree, stepping a celebration timeline,
// a long list gliding after a fling, and drawing a loaded layout headless.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/files/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ListView.h"

namespace {

void useContent() {
    static const bool added = [] {
        engine::FileUtils::getInstance().addSearchPath(std::string(SLOTS_SOURCE_DIR) + "/content",
                                                       true);
        return true;
    }();
    (void)added;
}

void BM_LoadLayout(benchmark::State& state, const char* name) {
    useContent();
    engine::Director director;
    for (auto _ : state) {
        engine::LayoutFile file = engine::LayoutLoader::load(name);
        if (!file.ok) {
            state.SkipWithError(file.message.c_str());
            break;
        }
        benchmark::DoNotOptimize(file.root.get());
    }
}
BENCHMARK_CAPTURE(BM_LoadLayout, HUDLayer, "HUDLayer.csb")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadLayout, MainMenuLayer, "MainMenuLayer.csb")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadLayout, MainScene, "MainScene.csb")->Unit(benchmark::kMicrosecond);

// One frame of a celebration's looping timeline.
void BM_TimelineFrame(benchmark::State& state) {
    useContent();
    engine::Director director;
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    auto root = engine::LayoutLoader::createNode("TovaluneWinAnimation.csb");
    scene->addChild(root);
    auto timeline = engine::LayoutLoader::createTimeline("TovaluneWinAnimation.csb");
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(0, true);
    for (auto _ : state) {
        director.step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_TimelineFrame);

// A fling over a list of `range` items and the frames until it comes to rest.
void BM_ListFling(benchmark::State& state) {
    engine::Director director;
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    auto list = engine::ListView::create();
    list->setContentSize(engine::Size(800, 600));
    for (int i = 0; i < state.range(0); ++i) {
        auto item = engine::Widget::create();
        item->setContentSize(engine::Size(700, 120));
        item->setTouchEnabled(true);
        list->pushBackCustomItem(item);
    }
    scene->addChild(list);
    auto& touches = director.getEventDispatcher();
    for (auto _ : state) {
        list->jumpToTop();
        touches.dispatchTouchBegan(1, {400, 100});
        for (int i = 1; i <= 5; ++i) {
            director.step(1.0f / 60.0f);
            touches.dispatchTouchMoved(1, {400, 100.0f + 40.0f * static_cast<float>(i)});
        }
        touches.dispatchTouchEnded(1, {400, 300});
        for (int frame = 0; frame < 180 && list->isAutoScrolling(); ++frame) {
            director.step(1.0f / 60.0f);
        }
    }
}
BENCHMARK(BM_ListFling)->Arg(20)->Arg(500)->Unit(benchmark::kMicrosecond);

// A list of `range` items built one push at a time, then laid out as the next frame does:
// linear in the items (one layout per frame, not one per push).
void BM_ListBuildOneByOne(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<engine::RefPtr<engine::Widget>> items;
        for (int i = 0; i < count; ++i) {
            auto item = engine::Widget::create();
            item->setContentSize(engine::Size(700, 120));
            items.push_back(item);
        }
        auto list = engine::ListView::create();
        list->setContentSize(engine::Size(800, 600));
        state.ResumeTiming();
        for (const auto& item : items) {
            list->pushBackCustomItem(item);
        }
        benchmark::DoNotOptimize(list->getInnerContainerSize());  // lays the list out
        state.PauseTiming();
        list = nullptr;
        items.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ListBuildOneByOne)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

// The HUD drawn into a 1024x576 offscreen frame (texts rendered once, then reused).
void BM_DrawHud(benchmark::State& state) {
    useContent();
    engine::Director director;
    auto renderer = engine::OffscreenRenderer::create(1024, 576);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    auto hud = engine::LayoutLoader::createNode("HUDLayer.csb");
    scene->addChild(hud);
    engine::Canvas& canvas = renderer->getCanvas();
    canvas.setViewMapping(engine::ViewMapping::identity(engine::Size(1024, 576), 0.5f));
    for (auto _ : state) {
        canvas.beginFrame(engine::Color4B{0, 0, 0, 255});
        canvas.drawScene(*scene);
        canvas.endFrame();
    }
}
BENCHMARK(BM_DrawHud)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
