/*
 * Loads emitter files and hand-built configurations, steps them with the director and checks
 * particle counts, lifetimes and drawn pixels. A system advances only while it is in the running
 * scene, so most tests add it there and call run before looking at it. Drawing goes to a small
 * offscreen image whose pixels are read back. The file search path and the texture cache are
 * shared by the whole process.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/files/FileUtils.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// A power of two, so sums of steps are exact in floating point: 0.25 s is exactly four steps.
constexpr float STEP = 1.0f / 16.0f;

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance().addSearchPath(SLOTS_TEST_DATA_DIR, true);
        scene = Scene::create();
        director.runWithScene(scene);
    }
    // The cache outlives the fixture, so it is emptied to keep one test's textures out of the
    // next.
    void TearDown() override { TextureCache::getInstance().removeAllTextures(); }

    void run(float seconds) {
        // The small margin keeps rounding from adding a step. A time between two steps is rounded
        // up to the next one.
        for (float t = 0.0f; t < seconds - 1e-4f; t += STEP) {
            director.step(STEP);
        }
    }

    Director director;
    RefPtr<Scene> scene;
};

TEST_F(ParticleSystemTest, ReadsTheEmitterKeysOfTheFile) {
    RefPtr<ParticleSystem> system = ParticleSystem::create("burst.plist");
    ASSERT_TRUE(system);
    ASSERT_TRUE(system->isLoaded());
    const ParticleEmitterConfig& c = system->getConfig();
    EXPECT_EQ(c.maxParticles, 50);
    // Derived, not read from the file: the maximum divided by the lifespan, here 50 particles over
    // half a second.
    EXPECT_FLOAT_EQ(c.emissionRate(), 100.0f);
    EXPECT_FLOAT_EQ(c.gravityY, -200.0f);
    EXPECT_FLOAT_EQ(c.startColor.g, 0.8f);
    EXPECT_EQ(c.blend, BlendMode::Additive);
    EXPECT_EQ(c.positionType, ParticlePositionType::Free);
    ASSERT_NE(system->getTexture(), nullptr) << "spark.png found beside the emitter file";
}

TEST_F(ParticleSystemTest, EmitsAtTheRateUntilFullThenStopsAfterTheDurationAndEmpties) {
    RefPtr<ParticleSystem> system = ParticleSystem::create("burst.plist");
    // A fixed seed makes each run of the test see the same particles.
    system->setSeed(7);
    scene->addChild(system);

    run(0.25f);  // 100 per second, none dead yet
    // 100 per second for 0.25 s gives 25, with one particle of tolerance for births that fall on a
    // step boundary.
    EXPECT_NEAR(static_cast<double>(system->getParticleCount()), 25.0, 1.0);
    run(0.5f);  // lifespan reached: births replace deaths, never above the maximum
    EXPECT_LE(system->getParticleCount(), 50u);
    EXPECT_GE(system->getParticleCount(), 45u);
    EXPECT_TRUE(system->isActive());

    run(0.25f);  // one second: the duration is over
    EXPECT_FALSE(system->isActive());
    const std::size_t atStop = system->getParticleCount();
    EXPECT_GT(atStop, 0u);
    run(0.25f);
    EXPECT_LT(system->getParticleCount(), atStop) << "no new particles after the duration";
    // Now 0.75 s past the end of emission, longer than any particle lives, so the system must be
    // empty.
    run(0.5f);
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_TRUE(system->isFinished());
    EXPECT_EQ(system->getParent(), scene.get()) << "stays without auto-removal";

    // The finished system can be used again, but only after this reset.
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    run(0.25f);
    EXPECT_GT(system->getParticleCount(), 0u) << "a restart emits again";
}

// Removal waits for the last particle and not just for the end of emission. At 1.25 s emission has
// been over for 0.25 s but the youngest particles still live; at 1.75 s they are gone. The local
// reference keeps the system valid after it has left the scene.
TEST_F(ParticleSystemTest, RemovesItselfWhenDoneIfAsked) {
    RefPtr<ParticleSystem> system = ParticleSystem::create("burst.plist");
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system);
    run(1.25f);
    EXPECT_EQ(system->getParent(), scene.get()) << "particles still alive";
    run(0.5f);
    EXPECT_EQ(system->getParent(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// The system is never added to the scene, so the director's steps don't reach it and nothing is
// emitted.
TEST_F(ParticleSystemTest, WaitsOffScreen) {
    RefPtr<ParticleSystem> system = ParticleSystem::create("burst.plist");
    run(0.5f);
    EXPECT_EQ(system->getParticleCount(), 0u);
}

// Loading trouble gives a system that isn't loaded rather than a null pointer, so callers can add
// it to a scene and it simply emits nothing. The log has to name the file.
TEST_F(ParticleSystemTest, BrokenEmitterFilesGiveAnEmptySystem) {
    struct Case {
        const char* file;
        const char* key;
    };
    for (const Case& c : {Case{"bad_speed.plist", "speed"}, Case{"no_max.plist", "maxParticles"},
                          Case{"huge.plist", "maxParticles"}, Case{"truncated.plist", ""},
                          Case{"absent.plist", ""}}) {
        SCOPED_TRACE(c.file);
        testing::internal::CaptureStderr();
        RefPtr<ParticleSystem> system = ParticleSystem::create(c.file);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(system);
        EXPECT_FALSE(system->isLoaded());
        EXPECT_NE(log.find(c.file), std::string::npos) << log;
        EXPECT_NE(log.find(c.key), std::string::npos) << log;
        scene->addChild(system);
        run(0.5f);
        EXPECT_EQ(system->getParticleCount(), 0u);
        // Takes the system out again, so the next case starts with an empty scene.
        system->removeFromParent();
    }
}

// A missing texture doesn't count as a failed load: the system has no texture but its
// configuration is valid. The log must give both the picture's name and the key that asked for it.
TEST_F(ParticleSystemTest, AMissingTextureIsNamedAndParticlesStillDraw) {
    testing::internal::CaptureStderr();
    RefPtr<ParticleSystem> system = ParticleSystem::create("missing_texture.plist");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(system->isLoaded());
    EXPECT_EQ(system->getTexture(), nullptr);
    EXPECT_NE(log.find("missing.png"), std::string::npos) << log;
    EXPECT_NE(log.find("textureFileName"), std::string::npos) << log;
}

// An emitter with easily predicted output: 20 particles over a 10 s lifespan make 2 per second,
// and none dies during these tests. Start and finish colours are equal, so age doesn't change the
// red. The negative duration keeps emission from stopping.
ParticleEmitterConfig stillRedEmitter() {
    ParticleEmitterConfig config;
    config.maxParticles = 20;
    config.lifespan = 10.0f;
    config.duration = -1.0f;
    config.startSize = 10.0f;
    config.startColor = ParticleColor{1, 0, 0, 1};
    config.finishColor = ParticleColor{1, 0, 0, 1};
    // Scatters births around the emitter, which is what lets different seeds show in the picture.
    // Tests that need an exact place set both variances to 0.
    config.sourceVarianceX = 20.0f;
    config.sourceVarianceY = 20.0f;
    return config;
}

// Draws the node on opaque black in a 100 by 100 image. If there is no renderer or the pixels
// can't be read, the image is empty, so callers check its width before touching pixels.
Image drawOffscreen(Node& root) {
    std::unique_ptr<OffscreenRenderer> renderer = OffscreenRenderer::create(100, 100);
    if (!renderer) {
        return {};
    }
    renderer->getCanvas().beginFrame(Color4B{0, 0, 0, 255});
    renderer->getCanvas().drawSubtree(root, AffineTransform::identity());
    renderer->getCanvas().endFrame();
    return renderer->readPixels().value_or(Image());
}

TEST_F(ParticleSystemTest, TheSameSeedDrawsTheSameParticles) {
    // Everything but the seed is the same for each system, including the position, so a difference
    // between pictures can come only from the seed.
    auto make = [&](std::uint32_t seed) {
        RefPtr<ParticleSystem> system =
            ParticleSystem::createWithConfig(stillRedEmitter(), nullptr);
        system->setSeed(seed);
        system->setPosition(50, 50);
        scene->addChild(system);
        return system;
    };
    RefPtr<ParticleSystem> a = make(3), b = make(3), c = make(4);
    run(0.5f);
    // At 2 per second the first particle is there after 0.5 s and the second after 1 s.
    ASSERT_EQ(a->getParticleCount(), 1u);
    run(0.5f);
    ASSERT_EQ(a->getParticleCount(), 2u);
    // Each system is drawn as its own subtree, so the other two at the same place don't show in
    // its picture.
    const Image imageA = drawOffscreen(*a), imageB = drawOffscreen(*b), imageC = drawOffscreen(*c);
    ASSERT_GT(imageA.width, 0);
    EXPECT_EQ(imageA.rgba, imageB.rgba);
    EXPECT_NE(imageA.rgba, imageC.rgba);
}

TEST_F(ParticleSystemTest, ParticlesAreDrawnWhereTheEmitterIsInTheirColour) {
    ParticleEmitterConfig config = stillRedEmitter();
    config.sourceVarianceX = config.sourceVarianceY = 0.0f;
    RefPtr<Texture> white = TextureCache::getInstance().addImage("spark.png");
    ASSERT_TRUE(white);
    RefPtr<ParticleSystem> system = ParticleSystem::createWithConfig(config, white);
    system->setPosition(30, 60);
    scene->addChild(system);
    run(0.5f);
    const Image image = drawOffscreen(*scene);
    ASSERT_GT(image.width, 0);
    auto at = [&](int x, int yUp) {
        // Rows are stored from the top while the scene counts y upwards: y 60 is row 39 of 100.
        const std::uint8_t* p = image.pixel(x, image.height - 1 - yUp);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(30, 60), (std::array<int, 3>{255, 0, 0}));
    // The particle is 10 wide around x 30 and so ends near 35, which leaves 45 black.
    EXPECT_EQ(at(45, 60), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(at(70, 20), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(ParticleSystemTest, FreeParticlesStayBehindWhenTheEmitterMovesGroupedOnesFollow) {
    RefPtr<Texture> white = TextureCache::getInstance().addImage("spark.png");
    ASSERT_TRUE(white);
    for (ParticlePositionType type : {ParticlePositionType::Free, ParticlePositionType::Grouped}) {
        SCOPED_TRACE(static_cast<int>(type));
        ParticleEmitterConfig config = stillRedEmitter();
        config.sourceVarianceX = config.sourceVarianceY = 0.0f;
        config.positionType = type;
        RefPtr<ParticleSystem> system = ParticleSystem::createWithConfig(config, white);
        system->setPosition(30, 60);
        scene->addChild(system);
        run(0.5f);
        ASSERT_EQ(system->getParticleCount(), 1u);
        // Moved without another step, so the picture depends only on how the existing particle's
        // position is tied to the emitter. A free one stays at 30, where it was born; a grouped
        // one moves along to 70.
        system->setPosition(70, 60);
        const Image image = drawOffscreen(*scene);
        ASSERT_GT(image.width, 0);
        // The first byte of the pixel is the red channel, the only one this emitter uses.
        const int red30 = image.pixel(30, image.height - 1 - 60)[0];
        const int red70 = image.pixel(70, image.height - 1 - 60)[0];
        if (type == ParticlePositionType::Free) {
            EXPECT_EQ(red30, 255);
            EXPECT_EQ(red70, 0);
        } else {
            EXPECT_EQ(red30, 0);
            EXPECT_EQ(red70, 255);
        }
        // Otherwise the first pass's particle would still be in the scene and show up in the
        // second picture.
        system->removeFromParent();
    }
}

}  // namespace
}  // namespace engine
