#pragma once

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

// A running scene under a Director of its own, with touches sent in design coordinates and a
// fixed frame step, so widget tests see the same clock every run.
class UiTestScene {
public:
    static constexpr float FRAME = 1.0f / 60.0f;

    UiTestScene() {
        scene = engine::Scene::create();
        director.runWithScene(scene);
    }

    void begin(float x, float y, int id = 1) { dispatcher().dispatchTouchBegan(id, {x, y}); }
    void move(float x, float y, int id = 1) { dispatcher().dispatchTouchMoved(id, {x, y}); }
    void end(float x, float y, int id = 1) { dispatcher().dispatchTouchEnded(id, {x, y}); }
    void cancel(float x, float y, int id = 1) { dispatcher().dispatchTouchCancelled(id, {x, y}); }
    void tap(float x, float y) {
        begin(x, y);
        end(x, y);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            director.step(FRAME);
        }
    }
    engine::EventDispatcher& dispatcher() { return director.getEventDispatcher(); }

    engine::Director director;
    engine::RefPtr<engine::Scene> scene;
};
