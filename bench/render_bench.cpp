// Frame time of a full scene drawn headless on SDL's CPU renderer, and the gallery's start-up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/HeadlessScreen.h"
#include "engine/platform/PlatformView.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Label.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "tools/gallery/GallerySamples.h"

namespace {

// 500 sprites and 20 labels (the gallery's "many_sprites"); a tenth of the labels change their
// text every frame, as counters do.
void BM_RenderFrame500Sprites20Labels(benchmark::State& state) {
    engine::Director director;
    std::unique_ptr<engine::PlatformView> view = bench::headlessPhone(director);
    gallery::prepareAssets(gallery::defaultAssetsFolder());
    director.runWithScene(gallery::createSampleScene("many_sprites"));
    std::vector<engine::Label*> labels;
    for (const auto& child : director.getRunningScene()->getChildren()) {
        if (auto* label = dynamic_cast<engine::Label*>(child.get())) {
            labels.push_back(label);
        }
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        labels[static_cast<std::size_t>(frame) % labels.size()]->setString("WIN " +
                                                                           std::to_string(frame));
        labels[static_cast<std::size_t>(frame + 7) % labels.size()]->setString(
            "WIN " + std::to_string(frame * 3));
        director.step(1.0f / 60.0f);
        view->renderFrame(director);
    }
    state.counters["sprites"] = 500;
    state.counters["labels"] = static_cast<double>(labels.size());
}
BENCHMARK(BM_RenderFrame500Sprites20Labels)->Unit(benchmark::kMillisecond);

// A counter label taking a new number, as the credits do while they count up.
void BM_LabelSetString(benchmark::State& state) {
    engine::Director director;
    engine::RefPtr<engine::Label> label =
        engine::Label::createWithBMFont("fonts/gold_font_42pt.fnt", "0");
    long long value = 0;
    for (auto _ : state) {
        value += 1234567;
        label->setString(std::to_string(value));
        benchmark::DoNotOptimize(label->getContentSize());
    }
}
BENCHMARK(BM_LabelSetString)->Unit(benchmark::kMicrosecond);

// From nothing to the first drawn frame of a sample, pictures and fonts loaded afresh.
void BM_GalleryStartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        engine::TextureCache::getInstance().removeAllTextures();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::Director director;
        std::unique_ptr<engine::PlatformView> view = bench::headlessPhone(director);
        gallery::prepareAssets(gallery::defaultAssetsFolder());
        director.runWithScene(gallery::createSampleScene("labels"));
        director.step(1.0f / 60.0f);
        view->renderFrame(director);
        benchmark::DoNotOptimize(view->getDevice().getStats().quads);
    }
}
BENCHMARK(BM_GalleryStartupToFirstFrame)->Unit(benchmark::kMillisecond);

// The gallery program itself: process start, one frame, exit.
void BM_GalleryProcessStartup(benchmark::State& state) {
    const std::string command =
        std::string(SLOTS_GALLERY_EXECUTABLE) + " --headless --frames 1 --sample labels >/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the gallery failed");
            break;
        }
    }
}
BENCHMARK(BM_GalleryProcessStartup)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
