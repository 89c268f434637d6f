// Frame cost of the scene core: a busy screen stepping its actions, and the event bus.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

// 2,000 nodes in 40 layers of 50; every fourth node runs an action, in the mix a slot screen
// has: reels easing into place, coins on curves, spinning shines, pulsing rubies.
void BM_DirectorStep2000Nodes500Actions(benchmark::State& state) {
    engine::Director director;
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    int running = 0;
    for (int l = 0; l < 40; ++l) {
        auto layer = engine::Layer::create();
        scene->addChild(layer, l % 3);
        for (int n = 0; n < 50; ++n) {
            auto node = engine::Node::create();
            node->setPosition(static_cast<float>(n * 10), static_cast<float>(l * 10));
            layer->addChild(node, n % 5);
            if ((l * 50 + n) % 4 != 0) {
                continue;
            }
            ++running;
            switch (running % 4) {
                case 0:
                    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
                        engine::EaseBackOut::create(
                            engine::MoveBy::create(0.5f, engine::Vec2(0, -100))),
                        engine::MoveBy::create(0.5f, engine::Vec2(0, 100)))));
                    break;
                case 1:
                    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
                        engine::BezierBy::create(1.3f,
                                                 {engine::Vec2(50, 300), engine::Vec2(50, 300),
                                                  engine::Vec2(100, -400)}),
                        engine::BezierBy::create(1.3f,
                                                 {engine::Vec2(-50, 300), engine::Vec2(-50, 300),
                                                  engine::Vec2(-100, 400)}))));
                    break;
                case 2:
                    node->runAction(
                        engine::RepeatForever::create(engine::RotateBy::create(0.2f, 10.0f)));
                    break;
                default:
                    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
                        engine::ScaleTo::create(0.3f, 0.7f), engine::ScaleTo::create(0.3f, 1.0f),
                        engine::FadeTo::create(0.2f, 128), engine::FadeTo::create(0.2f, 255))));
                    break;
            }
        }
    }
    if (running != 500 || director.getActionManager().getNumberOfRunningActions() != 500) {
        state.SkipWithError("the scene does not run 500 actions");
        return;
    }
    for (auto _ : state) {
        director.step(1.0f / 60.0f);
    }
    state.counters["nodes"] = 2000;
    state.counters["actions"] = static_cast<double>(running);
}
BENCHMARK(BM_DirectorStep2000Nodes500Actions)->Unit(benchmark::kMicrosecond);

// One post of a custom event with ten fixed-priority listeners, as the credit updates are.
void BM_CustomEventPostTo10Listeners(benchmark::State& state) {
    engine::EventDispatcher dispatcher;
    long long sum = 0;
    for (int i = 0; i < 10; ++i) {
        dispatcher.addCustomEventListener(
            "PLAYER_CREDITS_UPDATED",
            [&sum](engine::EventCustom& event) {
                sum += engine::payloadToValue(event.getUserData());
            },
            1 + i % 2);
    }
    dispatcher.addCustomEventListener(
        "SPIN_ENDED_EVENT", [](engine::EventCustom&) {}, 1);
    const std::string name = "PLAYER_CREDITS_UPDATED";
    for (auto _ : state) {
        dispatcher.dispatchCustomEvent(name, engine::payloadFromValue(1));
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_CustomEventPostTo10Listeners);

// The free-spin count update every mode update posts, while only the mode change is heard (as
// in a simulation run): the bus answers "nobody listens" without hashing the name.
void BM_CustomEventPostNobodyHears(benchmark::State& state) {
    engine::EventDispatcher dispatcher;
    dispatcher.addCustomEventListener(
        "GAME_MODE_CHANGED_EVENT", [](engine::EventCustom&) {}, 1);
    dispatcher.addCustomEventListener(
        "PLAYER_CREDITS_UPDATED", [](engine::EventCustom&) {}, 1);
    const std::string name = "UPDATE_FREE_SPIN_COUNT";
    for (auto _ : state) {
        dispatcher.dispatchCustomEvent(name, nullptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CustomEventPostNobodyHears);

// A touch down and up on a screen of 100 node-bound listeners, each asking whether it was hit.
void BM_TouchBeganEndedOver100Buttons(benchmark::State& state) {
    engine::Director director;
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    std::vector<engine::RefPtr<engine::Node>> buttons;
    for (int i = 0; i < 100; ++i) {
        auto button = engine::Node::create();
        button->setContentSize(engine::Size(50, 50));
        button->setPosition(static_cast<float>(i % 10) * 60, static_cast<float>(i / 10) * 60);
        scene->addChild(button, i % 3);
        engine::TouchListener listener;
        listener.requireHit = true;
        listener.swallowTouches = true;
        listener.onTouchBegan = [](engine::Touch&, engine::EventTouch&) { return true; };
        director.getEventDispatcher().addTouchListener(listener, *button);
        buttons.push_back(button);
    }
    for (auto _ : state) {
        director.getEventDispatcher().dispatchTouchBegan(1, engine::Vec2(25, 25));
        director.getEventDispatcher().dispatchTouchEnded(1, engine::Vec2(25, 25));
    }
}
BENCHMARK(BM_TouchBeganEndedOver100Buttons)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
