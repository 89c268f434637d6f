#pragma once

#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/sprites/SpriteFrame.h"

namespace engine {

// Frames shown one after another, each for `delayPerUnit` seconds, `loops` times.
class SpriteFrameAnimation : public Ref {
public:
    static RefPtr<SpriteFrameAnimation> create(std::vector<RefPtr<SpriteFrame>> frames,
                                               float delayPerUnit, unsigned loops = 1);
    // The frames of those names from the frame cache; a missing name is reported and skipped.
    static RefPtr<SpriteFrameAnimation> createWithFrameNames(const std::vector<std::string>& names,
                                                             float delayPerUnit,
                                                             unsigned loops = 1);

    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return m_frames; }
    float getDelayPerUnit() const { return m_delay; }
    unsigned getLoops() const { return m_loops; }
    float getDuration() const;
    // Whether the sprite goes back to the frame it showed before when the animation ends.
    void setRestoreOriginalFrame(bool restore) { m_restore = restore; }
    bool getRestoreOriginalFrame() const { return m_restore; }

    SpriteFrameAnimation(std::vector<RefPtr<SpriteFrame>> frames, float delayPerUnit,
                         unsigned loops);

protected:
    ~SpriteFrameAnimation() override = default;

private:
    std::vector<RefPtr<SpriteFrame>> m_frames;
    float m_delay;
    unsigned m_loops;
    bool m_restore = false;
};

// Plays an animation on a Sprite (on any other node it does nothing). Time counts as for every
// interval action; the last frame stays unless the animation restores the original one.
class Animate : public ActionInterval {
public:
    static RefPtr<Animate> create(const RefPtr<SpriteFrameAnimation>& animation);
    explicit Animate(const RefPtr<SpriteFrameAnimation>& animation);

    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    SpriteFrameAnimation* getAnimation() const { return m_animation.get(); }
    // The frame shown now (index into the frames), -1 before the first.
    int getCurrentFrameIndex() const { return m_current; }

protected:
    ~Animate() override = default;

private:
    RefPtr<SpriteFrameAnimation> m_animation;
    RefPtr<SpriteFrame> m_original;
    int m_current = -1;
};

}  // namespace engine
