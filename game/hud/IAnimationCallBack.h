#pragma once

class AnimationsContainer;

// Told when a coin effect or celebration started with a callback has finished. The container
// passed removes itself right after the call.
class IAnimationCallBack {
public:
    virtual ~IAnimationCallBack() = default;
    virtual void onAnimationFinished(AnimationsContainer* container) = 0;
};
