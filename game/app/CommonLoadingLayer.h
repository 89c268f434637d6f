#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
}

// The full-screen overlay shown while something loads: a colour layer with a wheel picture
// turning at its centre. While it is on screen it swallows every touch, so nothing below can
// be pressed until it is removed.
class CommonLoadingLayer : public engine::LayerColor {
public:
    static constexpr const char* LOADING_PICTURE = "common_loading.png";
    // One full turn every half second.
    static constexpr float TURN_DURATION = 0.5f;

    // Null only when the layer itself cannot be made; a missing picture leaves the layer
    // without its wheel (logged with the file name), still blocking touches.
    static engine::RefPtr<CommonLoadingLayer> create(const engine::Color4B& color);

    // The turning wheel; null when its picture could not be loaded.
    engine::Sprite* getLoadingSprite() const { return m_loadingSprite; }
    bool isSwallowingTouches() const { return m_touchListener != 0; }

    void onEnter() override;
    void onExit() override;

    CommonLoadingLayer() = default;
    using engine::LayerColor::init;
    bool init(const engine::Color4B& color);

protected:
    ~CommonLoadingLayer() override = default;

private:
    void removeTouchListener();

    static constexpr int TURN_ACTION_TAG = 0x10AD;

    engine::Sprite* m_loadingSprite = nullptr;  // a child, owned by this layer
    engine::ListenerId m_touchListener = 0;
};
