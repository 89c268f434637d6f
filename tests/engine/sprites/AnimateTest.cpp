/*
 * Plays frame animations on a sprite by stepping the director by hand and reads back which frame
 * shows. SetUp cuts a white 30x10 strip into three named frames and puts a sprite with a separate
 * still frame on the running scene. The tests build animations from those names, so the shared
 * cache has to be filled first.
 */
#include <gtest/gtest.h>

#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Animate.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"

namespace engine {
namespace {

class AnimateTest : public ::testing::Test {
protected:
    void SetUp() override {
        RefPtr<Texture> strip = Texture::create(Image::filled(30, 10, 255, 255, 255, 255), "strip");
        for (int i = 0; i < 3; ++i) {
            cache.addSpriteFrame(SpriteFrame::createWithTexture(
                                     strip, Rect(static_cast<float>(i) * 10.0f, 0, 10, 10)),
                                 "spin_" + std::to_string(i + 1) + ".png");
        }
        director.runWithScene(scene);
        still = SpriteFrame::createWithTexture(strip, Rect(0, 0, 5, 5));
        sprite = Sprite::createWithSpriteFrame(still);
        scene->addChild(sprite);
    }
    // The cache is a singleton, so the frames would otherwise outlive this test.
    void TearDown() override { cache.removeSpriteFrames(); }
    int shownFrame() const {
        // The still frame also starts at x 0, like spin_1.png, so it must be ruled out before the
        // origin is used. Otherwise the origin maps to a number: x 20 gives 20 / 10 + 1 = 3.
        if (sprite->isFrameDisplayed(still.get())) {
            return 0;
        }
        return static_cast<int>(sprite->getSpriteFrame()->getRectInPixels().origin.x / 10.0f) + 1;
    }

    Director director;
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    RefPtr<Scene> scene = Scene::create();
    RefPtr<SpriteFrame> still;
    RefPtr<Sprite> sprite;
};

TEST_F(AnimateTest, ShowsEachFrameForItsDelayAndLoops) {
    RefPtr<SpriteFrameAnimation> animation = SpriteFrameAnimation::createWithFrameNames(
        {"spin_1.png", "spin_2.png", "missing.png", "spin_3.png"}, 0.1f, 2);
    ASSERT_EQ(animation->getFrames().size(), 3u) << "the missing name is skipped";
    // Three frames of 0.1 s played twice: 3 * 0.1 * 2 = 0.6 s.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.6f);
    sprite->runAction(Animate::create(animation));
    std::vector<int> shown;
    for (int i = 0; i < 7; ++i) {
        director.step(0.1f);
        shown.push_back(shownFrame());
    }
    // Each step advances 0.1 s: frame 2 shows from 0.1 s, the second loop from 0.3 s, and 0.6 s
    // ends on the last frame.
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 1, 2, 3, 3, 3}));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, RestoresTheOriginalFrameWhenAskedEvenWhenStopped) {
    RefPtr<SpriteFrameAnimation> animation = SpriteFrameAnimation::createWithFrameNames(
        {"spin_1.png", "spin_2.png", "spin_3.png"}, 0.1f);
    animation->setRestoreOriginalFrame(true);
    Action* running = sprite->runAction(Animate::create(animation));
    director.step(0.1f);
    EXPECT_EQ(shownFrame(), 2);
    // Stopping at 0.1 s of 0.3 s checks the restore on an early end.
    sprite->stopAction(running);
    EXPECT_EQ(shownFrame(), 0);

    sprite->runAction(Animate::create(animation));
    // Five steps make 0.5 s, past the 0.3 s animation, so this run ends by itself.
    for (int i = 0; i < 5; ++i) {
        director.step(0.1f);
    }
    EXPECT_EQ(shownFrame(), 0);
}

}  // namespace
}  // namespace engine
