#pragma once

#include "engine/sprites/Sprite.h"

// A light running around winning tiles. The grid animation manager starts a pair of them
// (the second turned half a circle, drawing the other half) and stops them together.
class IWinBorderAnimationView : public engine::Sprite {
public:
    virtual void playAnimation() = 0;
    virtual void stopAnimation() = 0;
    virtual void playTopEdgeAnimation() = 0;
    virtual void playTopLeftCornerAnimation() = 0;
    virtual void playLeftEdgeAnimation() = 0;
    virtual void playBottomLeftCornerAnimation() = 0;
    virtual void playBottomEdgeAnimation() = 0;
    virtual void playBottomRightCornerAnimation() = 0;
    virtual void playRightEdgeAnimation() = 0;
    virtual void playTopRightCornerAnimation() = 0;

protected:
    ~IWinBorderAnimationView() override = default;
};
