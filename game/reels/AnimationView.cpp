/*
 * Turns numbered frames of a sprite sheet into a one-shot animation on a hidden sprite. `init`
 * loads the sheet if needed, collects the frames it finds and builds the animation; `play` shows
 * the sprite and runs it, and `onPlayComplete` or `stop` hides it again.
 */
#include "game/reels/AnimationView.h"

#include "engine/actions/Actions.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/reels/MissingContent.h"

engine::RefPtr<AnimationView> AnimationView::create(const std::string& file, int frameCount,
                                                    float delayPerFrame,
                                                    const std::string& framePrefix) {
    return engine::createInitialized<AnimationView>(file, frameCount, delayPerFrame, framePrefix);
}

bool AnimationView::init(const std::string& file, int frameCount, float delayPerFrame,
                         const std::string& framePrefix) {
    m_frameCount = frameCount;
    m_delayPerFrame = delayPerFrame;
    m_file = file;
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    // A sheet already reported missing is not loaded again, so many views of the same absent file
    // cost one failed attempt.
    if (!cache.isSpriteFramesWithFileLoaded(file) &&
        !MissingContent::wasReported("sprite sheet", file) &&
        !cache.addSpriteFramesWithFile(file)) {
        MissingContent::report("sprite sheet", file);
    }
    std::vector<engine::RefPtr<engine::SpriteFrame>> frames;
    for (int n = 1; n <= frameCount; ++n) {
        const std::string name = framePrefix + std::to_string(n) + ".png";
        // A missing frame is skipped, which shortens the animation: with 10 frames asked for and 2
        // missing, 8 play.
        if (engine::SpriteFrame* frame = cache.getSpriteFrameByName(name)) {
            frames.emplace_back(frame);
        } else {
            MissingContent::report("animation frame", name);
        }
    }
    // The first frame must be used here, before the list is moved into the animation below.
    const bool ready =
        frames.empty() ? engine::Sprite::init() : initWithSpriteFrame(frames.front());
    if (!ready) {
        return false;
    }
    if (!frames.empty()) {
        m_animation = engine::SpriteFrameAnimation::create(std::move(frames), delayPerFrame, 1);
    }
    setVisible(false);
    return true;
}

void AnimationView::play() {
    // Calling `play` again restarts from the first frame; it also drops the pending completion
    // call, which would otherwise hide the new run too early.
    stopAllActions();
    if (m_animation) {
        runAction(
            engine::Sequence::create(engine::Animate::create(m_animation),
                                     engine::CallFunc::create([this]() { onPlayComplete(); })));
    }
    setVisible(true);
}

void AnimationView::onPlayComplete() {
    setVisible(false);
}

void AnimationView::stop() {
    stopAllActions();
    setVisible(false);
}
