/*
 * Plays the small "arm" skeleton from the test data and checks its bone positions, completion
 * events, error messages and drawn pixels. Most tests add a skeleton to the fixture's running
 * scene through make(), start an animation and let run() step the director, which moves the
 * animation on. The expected numbers follow from the keys: "wave" lasts 1 s and "grow" reaches its
 * end at 0.25 s. Loaded skeletons are cached for the whole process, so the fixture empties the
 * caches after each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/files/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace engine {
namespace {

// A power of two, so sums of steps are exact and an animation can end precisely on a frame.
constexpr float STEP = 1.0f / 16.0f;

class SkeletonAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance().addSearchPath(SLOTS_TEST_DATA_DIR, true);
        scene = Scene::create();
        // The scene has to be running before skeletons join it, so that stepping the director
        // reaches them.
        director.runWithScene(scene);
    }
    void TearDown() override {
        SkeletonDataCache::getInstance().clear();
        TextureCache::getInstance().removeAllTextures();
    }
    // Steps until the time is covered; the small margin keeps rounding from adding a frame.
    // run(0.4375f) makes seven steps.
    void run(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += STEP) {
            director.step(STEP);
        }
    }
    // Returns null, and adds nothing to the scene, when the files fail to load. On success the
    // scene shares ownership with the caller.
    RefPtr<SkeletonAnimation> make(float scale = 1.0f) {
        RefPtr<SkeletonAnimation> skeleton =
            SkeletonAnimation::create("arm.json", "arm.atlas", scale);
        if (skeleton) {
            scene->addChild(skeleton);
        }
        return skeleton;
    }
    // Where the bone's own zero point lands. A missing bone falls back to a default transform, so
    // tests that care about absence ask getBoneTransform directly.
    static Vec2 origin(SkeletonAnimation& skeleton, const char* bone) {
        return skeleton.getBoneTransform(bone).value_or(AffineTransform()).apply(Vec2());
    }

    Director director;
    RefPtr<Scene> scene;
};

void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST_F(SkeletonAnimationTest, BonesFollowTheirKeysLinearlyAndCarryTheirChildren) {
    RefPtr<SkeletonAnimation> skeleton = make();
    ASSERT_TRUE(skeleton);
    expectNear(origin(*skeleton, "hand"), Vec2(15, 0));  // setup pose
    ASSERT_TRUE(skeleton->setAnimation(0, "wave", false));

    run(0.5f);  // arm turned 45 degrees and raised by 10
    // The hand is 5 from the arm, so at 45 degrees it is about 3.54 right and 3.54 up from it.
    const float d = 5.0f * std::sqrt(0.5f);
    expectNear(origin(*skeleton, "arm"), Vec2(10, 10));
    expectNear(origin(*skeleton, "hand"), Vec2(10 + d, 10 + d));

    run(1.0f);  // held at the last key
    // At the last key the arm is at (10, 20) and turned 90 degrees, so the hand is 5 straight
    // above it. The time is now 1.5 s, past the end, and the pose stays.
    expectNear(origin(*skeleton, "hand"), Vec2(10, 25));
    EXPECT_FALSE(skeleton->getBoneTransform("elbow"));
}

TEST_F(SkeletonAnimationTest, ScaleKeysMultiplyAndTheCreationScaleScalesEverything) {
    RefPtr<SkeletonAnimation> skeleton = make();
    skeleton->setAnimation(0, "grow", false);
    run(0.125f);  // halfway to (2, 3)
    // Halfway from (1, 1) the scale is (1.5, 2), and the hand's 15 becomes 22.5. The y scale is
    // read from the matrix below because the hand has no height to show it.
    expectNear(origin(*skeleton, "hand"), Vec2(22.5f, 0));
    const AffineTransform root = *skeleton->getBoneTransform("root");
    EXPECT_NEAR(root.d, 2.0f, 1e-4f);

    RefPtr<SkeletonAnimation> doubled = make(2.0f);
    ASSERT_TRUE(doubled);
    expectNear(origin(*doubled, "hand"), Vec2(30, 0));
}

TEST_F(SkeletonAnimationTest, CompletionIsHeardOnceWithoutLoopAndEveryPassWithLoop) {
    // Completions depend on scaled time: 2.5 s at scale 2 is 5 s, five passes of "wave", the last
    // ending exactly on the final step. At the same scale 0.4375 s is only 0.875 s, while 0.5 s
    // just reaches the end.
    struct Case {
        bool loop;
        float timeScale;
        float seconds;
        int completions;
    };
    for (const Case& c :
         {Case{false, 1.0f, 3.0f, 1}, Case{true, 1.0f, 2.5f, 2}, Case{true, 2.0f, 2.5f, 5},
          Case{false, 2.0f, 0.4375f, 0}, Case{false, 2.0f, 0.5f, 1}, Case{true, 0.0f, 3.0f, 0}}) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " scale " << c.timeScale << " for "
                                        << c.seconds << " s");
        RefPtr<SkeletonAnimation> skeleton = make();
        int completions = 0;
        skeleton->setCompleteListener([&](int track, const std::string& name) {
            EXPECT_EQ(track, 0);
            EXPECT_EQ(name, "wave");
            ++completions;
        });
        skeleton->setTimeScale(c.timeScale);
        skeleton->setAnimation(0, "wave", c.loop);
        run(c.seconds);
        EXPECT_EQ(completions, c.completions);
        // Takes the skeleton out of the scene so that it doesn't keep playing during the next
        // case.
        skeleton->removeFromParent();
    }
}

TEST_F(SkeletonAnimationTest, TheListenerMaySwitchToALoopOrRemoveTheNode) {
    RefPtr<SkeletonAnimation> skeleton = make();
    std::vector<std::string> heard;
    // Captures the test's pointer by reference, so the skeleton doesn't own itself through its
    // listener. That pointer also keeps the node alive once it has left the scene.
    skeleton->setCompleteListener([&](int, const std::string& name) {
        heard.push_back(name);
        if (name == "grow") {
            skeleton->setAnimation(0, "wave", true);
        } else {
            // Replaces the listener while it is still running and then reads a capture again, so
            // the skeleton must keep the running function alive until it returns.
            skeleton->setCompleteListener(nullptr);
            skeleton->removeFromParent();
        }
    });
    skeleton->setAnimation(0, "grow", false);
    // Long enough for both: 0.25 s of "grow" and 1 s of "wave", with time left in which a further
    // call would show up.
    run(2.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"grow", "wave"}));
    EXPECT_EQ(skeleton->getParent(), nullptr);
}

TEST_F(SkeletonAnimationTest, AnUnknownAnimationOrTrackKeepsTheCurrentOne) {
    RefPtr<SkeletonAnimation> skeleton = make();
    skeleton->setAnimation(0, "wave", true);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(skeleton->setAnimation(0, "dance", true));
    // "grow" exists, so only the track number can be the reason for refusing this one.
    EXPECT_FALSE(skeleton->setAnimation(1, "grow", true));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("arm.json"), std::string::npos) << log;
    EXPECT_NE(log.find("\"dance\""), std::string::npos) << log;
    EXPECT_EQ(skeleton->getCurrentAnimationName(), "wave");
}

TEST_F(SkeletonAnimationTest, SkeletonsAreLoadedOnceAndShared) {
    RefPtr<SkeletonAnimation> first = make();
    RefPtr<SkeletonAnimation> second = make();
    // Compares addresses, since two equal copies would not prove sharing.
    EXPECT_EQ(&first->getSkeletonData(), &second->getSkeletonData());
    EXPECT_EQ(SkeletonDataCache::getInstance().size(), 1u);
}

TEST_F(SkeletonAnimationTest, BrokenFilesGiveNullWithTheFileAndPlace) {
    struct Case {
        const char* json;
        const char* atlas;
        const char* expected;
    };
    // The first six cases pair a bad or missing skeleton with a good atlas, the last four a good
    // skeleton with a bad or missing atlas, so the message must name the right file.
    for (const Case& c : {
             Case{"unknown_parent.json", "arm.atlas", "unknown_parent.json: bones[2].parent"},
             Case{"keys_out_of_order.json", "arm.atlas",
                  "keys_out_of_order.json: animations.wave.bones.arm.rotate[1].time"},
             Case{"bad_angle.json", "arm.atlas",
                  "bad_angle.json: animations.wave.bones.arm.rotate[1].angle"},
             Case{"unknown_region.json", "arm.atlas", "unknown_region.json: slots[1].region"},
             Case{"truncated.json", "arm.atlas", "truncated.json"},
             Case{"absent.json", "arm.atlas", "absent.json"},
             Case{"arm.json", "bad_line.atlas", "bad_line.atlas: line 2"},
             Case{"arm.json", "outside.atlas", "outside.atlas: line 2"},
             Case{"arm.json", "no_page.atlas", "nothing.png"},
             Case{"arm.json", "absent.atlas", "absent.atlas"},
         }) {
        SCOPED_TRACE(c.json + std::string(" + ") + c.atlas);
        testing::internal::CaptureStderr();
        RefPtr<SkeletonAnimation> skeleton = SkeletonAnimation::create(c.json, c.atlas, 1.0f);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(skeleton);
        EXPECT_NE(log.find(c.expected), std::string::npos) << log;
    }
}

TEST_F(SkeletonAnimationTest, SlotsDrawTheirRegionsOnTheirBones) {
    std::unique_ptr<OffscreenRenderer> renderer = OffscreenRenderer::create(100, 100);
    ASSERT_TRUE(renderer);
    RefPtr<SkeletonAnimation> skeleton = make();
    skeleton->setPosition(40, 40);
    skeleton->setAnimation(0, "wave", false);
    run(1.0f);  // the hand and its blue 8x8 picture at (50, 65)
    // Clears to opaque black, so pixels that no slot covers are known.
    renderer->getCanvas().beginFrame(Color4B{0, 0, 0, 255});
    renderer->getCanvas().drawSubtree(*scene, AffineTransform::identity());
    renderer->getCanvas().endFrame();
    const Image image = renderer->readPixels().value_or(Image());
    // A failed read gives an empty image, and this stops the test before any pixel is looked up in
    // it.
    ASSERT_GT(image.width, 0);
    auto at = [&](int x, int yUp) {
        // Image rows count from the top while the scene's y points up, so y 65 in a 100 high image
        // is row 34.
        const std::uint8_t* p = image.pixel(x, image.height - 1 - yUp);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(40, 40), (std::array<int, 3>{255, 0, 0})) << "body on the root";
    EXPECT_EQ(at(50, 65), (std::array<int, 3>{0, 0, 255})) << "arm picture on the hand";
    // Ten above the centre of a picture that reaches only four, so the background must show.
    EXPECT_EQ(at(50, 75), (std::array<int, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace engine
