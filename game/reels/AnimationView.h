#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/sprites/Animate.h"
#include "engine/sprites/Sprite.h"

// A sprite that plays a numbered frame sequence (prefix + "1.png" ... prefix + "N.png" from a
// sprite sheet) once and hides itself when done. Hidden until played. A missing sheet or
// frame is logged once and leaves an empty sprite that plays nothing.
class AnimationView : public engine::Sprite {
public:
    static engine::RefPtr<AnimationView> create(const std::string& file, int frameCount,
                                                float delayPerFrame,
                                                const std::string& framePrefix);

    void play();
    void stop();
    void onPlayComplete();

    int getFrameCount() const { return m_frameCount; }
    float getDelayPerFrame() const { return m_delayPerFrame; }

    using engine::Sprite::init;
    bool init(const std::string& file, int frameCount, float delayPerFrame,
              const std::string& framePrefix);

protected:
    ~AnimationView() override = default;

private:
    int m_frameCount = 0;
    float m_delayPerFrame = 0.0f;
    std::string m_file;
    engine::RefPtr<engine::SpriteFrameAnimation> m_animation;
};
