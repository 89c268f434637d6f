// Any bytes as a layout file: loading must never crash, and a layout that loads must lay out,
// take touches, play every frame of its timeline and draw without crashing either.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/events/EventDispatcher.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

// Loads the input as a layout and, if it is accepted, takes it through the life of a screen:
// sizing and layout, a touch, its timeline, and drawing into a small offscreen canvas. Each input
// gets its own director and scene, while the renderer is shared by all inputs. A refused layout
// ends the run early and is a normal result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::Director director;
    engine::LayoutFile file = engine::LayoutLoader::loadFromString(text, "Fuzz.json");
    if (!file.ok) {
        return 0;
    }
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    file.root->setContentSize(director.getVisibleSize());
    scene->addChild(file.root);
    engine::doLayout(file.root.get());
    engine::EventDispatcher& touches = director.getEventDispatcher();
    touches.dispatchTouchBegan(1, {1024, 576});
    touches.dispatchTouchMoved(1, {1000, 500});
    touches.dispatchTouchEnded(1, {1000, 500});
    if (file.timeline) {
        auto timeline = engine::Timeline::create(file.timeline);
        timeline->setFrameEventCallFunc([](const engine::TimelineFrameEvent&) {});
        file.root->runAction(timeline);
        timeline->gotoFrameAndPlay(0, true);
        // Each named animation is started and given a single step, so the switch from one to the
        // next is exercised too.
        for (const auto& animation : file.timeline->animations) {
            timeline->play(animation.name, false);
            director.step(1.0f / 60.0f);
        }
        // 200 steps of 1/30 s cover about 6.7 seconds of scene time.
        for (int frame = 0; frame < 200; ++frame) {
            director.step(1.0f / 30.0f);
        }
    }
    director.step(0.5f);
    // Created on the first accepted layout and kept for later inputs; when creation gives null,
    // drawing is skipped.
    static std::unique_ptr<engine::OffscreenRenderer> renderer =
        engine::OffscreenRenderer::create(256, 144);
    if (renderer) {
        engine::Canvas& canvas = renderer->getCanvas();
        canvas.setViewMapping(engine::ViewMapping::identity(engine::Size(256, 144), 0.125f));
        canvas.beginFrame(engine::Color4B{0, 0, 0, 255});
        canvas.drawScene(*scene);
        canvas.endFrame();
    }
    return 0;
}
