/*
 * Plays a list of sprite frames on a Sprite as a timed action. An Animate takes its duration from
 * the frame list once, when constructed; startWithTarget() notes the frame the sprite shows,
 * update() turns the elapsed fraction into a frame index, and stop() may put the noted frame back.
 * Clones share one SpriteFrameAnimation, so changing its restore flag affects them all.
 */
#include "engine/sprites/Animate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"

namespace engine {

RefPtr<SpriteFrameAnimation> SpriteFrameAnimation::create(std::vector<RefPtr<SpriteFrame>> frames,
                                                          float delayPerUnit, unsigned loops) {
    return makeRef<SpriteFrameAnimation>(std::move(frames), delayPerUnit, loops);
}

RefPtr<SpriteFrameAnimation> SpriteFrameAnimation::createWithFrameNames(
    const std::vector<std::string>& names, float delayPerUnit, unsigned loops) {
    std::vector<RefPtr<SpriteFrame>> frames;
    // A skipped name leaves no gap: the animation gets one frame shorter, and so does its
    // duration.
    for (const std::string& name : names) {
        if (SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name)) {
            frames.emplace_back(frame);
        } else {
            std::fprintf(stderr, "[render] animation frame \"%s\" is not in the frame cache\n",
                         name.c_str());
        }
    }
    return create(std::move(frames), delayPerUnit, loops);
}

// A zero or negative delay becomes 0, and 0 loops become 1, so the duration is never negative and
// update() has at least one pass to show.
SpriteFrameAnimation::SpriteFrameAnimation(std::vector<RefPtr<SpriteFrame>> frames,
                                           float delayPerUnit, unsigned loops)
    : m_frames(std::move(frames)),
      m_delay(delayPerUnit > 0.0f ? delayPerUnit : 0.0f),
      m_loops(std::max(1u, loops)) {}

float SpriteFrameAnimation::getDuration() const {
    return m_delay * static_cast<float>(m_frames.size()) * static_cast<float>(m_loops);
}

RefPtr<Animate> Animate::create(const RefPtr<SpriteFrameAnimation>& animation) {
    if (!animation) {
        return nullptr;
    }
    return makeRef<Animate>(animation);
}

// Reads the duration through the pointer, so the animation must not be null; create() checks that.
Animate::Animate(const RefPtr<SpriteFrameAnimation>& animation)
    : ActionInterval(animation->getDuration()), m_animation(animation) {}

RefPtr<Action> Animate::clone() const {
    return create(m_animation);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No real index equals -1, so the first update() sets a frame even when that is frame 0.
    m_current = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    m_original = sprite ? RefPtr<SpriteFrame>(sprite->getSpriteFrame()) : nullptr;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(getTarget());
    const auto& frames = m_animation->getFrames();
    if (!sprite || frames.empty()) {
        return;
    }
    const std::size_t count = frames.size();
    const std::size_t total = count * m_animation->getLoops();
    // Frame k shows from k / total of the time; the end shows the last frame.
    // A hair of slack: 0.2 s of 0.6 s is frame 2 even when the sum of steps falls just short.
    std::size_t step = static_cast<std::size_t>(
        std::floor(std::clamp(t, 0.0f, 1.0f) * static_cast<float>(total) + 1e-4f));
    // At t = 1 the step equals total, one past the end. With 3 frames and 2 loops, total is 6: t =
    // 0.5 gives step 3, index 0 again, and t = 1 gives 6, cut to 5, index 2. The early return for
    // empty frames keeps total - 1 from wrapping.
    step = std::min(step, total - 1);
    const int index = static_cast<int>(step % count);
    if (index != m_current) {
        m_current = index;
        sprite->setSpriteFrame(frames[static_cast<std::size_t>(index)]);
    }
    // Comes after the frame change, so the original wins over the last frame at the end.
    if (t >= 1.0f && m_animation->getRestoreOriginalFrame() && m_original) {
        sprite->setSpriteFrame(m_original);
    }
}

void Animate::stop() {
    if (m_animation->getRestoreOriginalFrame() && m_original) {
        if (auto* sprite = dynamic_cast<Sprite*>(getTarget())) {
            sprite->setSpriteFrame(m_original);
        }
    }
    ActionInterval::stop();
}

}  // namespace engine
