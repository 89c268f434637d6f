// Frame time of the 500-sprite scene with two particle emitters of 200 particles, and of
// of fifteen skeletal animations (a 5 x 3 reel grid of animated tiles), drawn headless on SDL's CPU
// renderer.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/HeadlessScreen.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/PlatformView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "tools/gallery/GallerySamples.h"

namespace {

// A soft round spark, brightest in the middle, as celebration emitters use.
engine::RefPtr<engine::Texture> sparkTexture() {
    constexpr int SIZE = 32;
    // The picture starts white and fully transparent; the loops below write only the alpha byte.
    engine::Image image = engine::Image::filled(SIZE, SIZE, 255, 255, 255, 0);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            // Maps pixel centres to the range -1 to 1: column 0 gives -0.96875 and column 31 gives
            // 0.96875, so the spark is symmetrical.
            const float dx = (x + 0.5f) / SIZE * 2.0f - 1.0f;
            const float dy = (y + 0.5f) / SIZE * 2.0f - 1.0f;
            // Alpha falls in a straight line with the distance from the middle. The four middle
            // pixels get 243; a corner lies about 1.37 away and would go negative, so it is held
            // at 0, since converting a negative float to an unsigned byte is undefined.
            const float falloff = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            image.pixel(x, y)[3] = static_cast<std::uint8_t>(falloff * 255.0f);
        }
    }
    return engine::Texture::create(std::move(image), "bench spark");
}

// The settings both emitters share, with at most 200 particles each. Colours run from opaque
// yellow to fully transparent orange, and additive blending brightens the places where sparks
// overlap.
engine::ParticleEmitterConfig fountain() {
    engine::ParticleEmitterConfig config;
    config.maxParticles = 200;
    config.lifespan = 1.0f;
    config.lifespanVariance = 0.2f;
    config.angle = 90.0f;
    config.angleVariance = 30.0f;
    config.speed = 500.0f;
    config.speedVariance = 120.0f;
    config.gravityY = -600.0f;
    config.startSize = 28.0f;
    config.startSizeVariance = 8.0f;
    config.finishSize = 6.0f;
    config.rotationEnd = 180.0f;
    config.startColor = engine::ParticleColor{1.0f, 0.85f, 0.3f, 1.0f};
    config.finishColor = engine::ParticleColor{1.0f, 0.3f, 0.0f, 0.0f};
    config.blend = engine::BlendMode::Additive;
    return config;
}

void BM_RenderFrame500Sprites20LabelsTwoEmitters(benchmark::State& state) {
    engine::Director director;
    std::unique_ptr<engine::PlatformView> view = bench::headlessPhone(director);
    gallery::prepareAssets(gallery::defaultAssetsFolder());
    director.runWithScene(gallery::createSampleScene("many_sprites"));
    engine::RefPtr<engine::Texture> spark = sparkTexture();
    std::vector<engine::RefPtr<engine::ParticleSystem>> emitters;
    for (float x : {600.0f, 1400.0f}) {
        engine::RefPtr<engine::ParticleSystem> emitter =
            engine::ParticleSystem::createWithConfig(fountain(), spark);
        // A fixed seed, the same for both emitters, keeps the random spread alike from run to run,
        // so that timings can be compared.
        emitter->setSeed(11);
        emitter->setPosition(x, 300.0f);
        director.getRunningScene()->addChild(emitter, 100);
        emitters.push_back(emitter);
    }
    // 90 steps of 1/60 s make 1.5 s, longer than the lifespan plus its variance (1.2 s). This runs
    // before the timed loop, so the filling-up phase does not lower the average.
    for (int i = 0; i < 90; ++i) {  // until both emitters are full
        director.step(1.0f / 60.0f);
    }
    for (auto _ : state) {
        director.step(1.0f / 60.0f);
        view->renderFrame(director);
    }
    // Read after the last frame. A figure near 400 confirms that the timed frames carried the full
    // load.
    state.counters["particles"] =
        static_cast<double>(emitters[0]->getParticleCount() + emitters[1]->getParticleCount());
}
BENCHMARK(BM_RenderFrame500Sprites20LabelsTwoEmitters)->Unit(benchmark::kMillisecond);

// A tile animation: a chain of four bones, each carrying a picture, swinging in a loop.
std::shared_ptr<const engine::SkeletonData> swingingTile(
    const engine::RefPtr<engine::Texture>& page) {
    auto data = std::make_shared<engine::SkeletonData>();
    data->pages.push_back(page);
    // The rectangle covers the whole picture made by sparkTexture(), so it has to change together
    // with SIZE there.
    data->regions.push_back(
        engine::SkeletonAtlasRegion{"spark", 0, engine::Rect(0, 0, 32, 32), false});
    engine::SkeletonAnimationData swing;
    swing.name = "loop";
    swing.duration = 1.0f;
    for (int i = 0; i < 4; ++i) {
        engine::SkeletonBoneData bone;
        bone.name = "bone" + std::to_string(i);
        // The first bone gets -1, meaning no parent, and each later one hangs on the bone before
        // it: bone 3 on bone 2. A parent therefore stands ahead of its child in the list.
        bone.parent = i - 1;
        // The offsets 0, 40, 40 and 40 add up to a chain 120 long.
        bone.setup.y = i == 0 ? 0.0f : 40.0f;
        data->bones.push_back(bone);
        engine::SkeletonSlotData slot;
        // The index is right because bone i was added in this same pass. All four slots show
        // region 0, the only one there is.
        slot.bone = i;
        slot.region = 0;
        slot.size = engine::Size(64, 64);
        data->slots.push_back(slot);
        engine::SkeletonBoneTimeline timeline;
        timeline.bone = i;
        // The first and last keys are equal and the last one falls on the animation's duration of
        // 1 s, so the loop closes without a jump. The scale keys below follow the same rule.
        timeline.rotate = {{0.0f, -20.0f}, {0.5f, 20.0f}, {1.0f, -20.0f}};
        timeline.scale = {{0.0f, {1.0f, 1.0f}}, {0.5f, {1.2f, 1.2f}}, {1.0f, {1.0f, 1.0f}}};
        swing.timelines.push_back(timeline);
    }
    // The key must match the name passed to setAnimation() when the tiles are created.
    data->animations.emplace("loop", swing);
    return data;
}

void BM_RenderFrame500Sprites20LabelsFifteenSkeletons(benchmark::State& state) {
    engine::Director director;
    std::unique_ptr<engine::PlatformView> view = bench::headlessPhone(director);
    gallery::prepareAssets(gallery::defaultAssetsFolder());
    director.runWithScene(gallery::createSampleScene("many_sprites"));
    // The skeleton data is built once and shared by all fifteen animations through a pointer to
    // const; each tile has only its own SkeletonAnimation.
    std::shared_ptr<const engine::SkeletonData> tile = swingingTile(sparkTexture());
    for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < 3; ++row) {
            engine::RefPtr<engine::SkeletonAnimation> skeleton =
                engine::SkeletonAnimation::createWithData(tile);
            // Columns run from x 400 to 1600 and rows from y 200 to 800, both in steps of 300.
            skeleton->setPosition(400.0f + column * 300.0f, 200.0f + row * 300.0f);
            skeleton->setAnimation(0, "loop", true);
            director.getRunningScene()->addChild(skeleton, 100);
        }
    }
    for (auto _ : state) {
        director.step(1.0f / 60.0f);
        view->renderFrame(director);
    }
    // A fixed figure, 5 columns times 3 rows; it must be changed along with the loops above.
    state.counters["skeletons"] = 15;
}
BENCHMARK(BM_RenderFrame500Sprites20LabelsFifteenSkeletons)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
