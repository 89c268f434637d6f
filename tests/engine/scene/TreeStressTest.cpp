/*
 * Applies random changes to a scene tree, many of them from callbacks that run while the engine is
 * stepping or dispatching events. One mutate function both edits the tree and registers more
 * callbacks that call it again, so changes nest inside actions, timers and listeners. Each frame
 * makes five direct changes, fires the events, steps the director and then walks the tree below
 * the scene to check its links and order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Node;
using engine::RefPtr;

// Every parent link matches a child list, and children stay in drawing order.
void expectConsistent(const Node& node) {
    const auto& children = node.getChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        // A failed ASSERT returns only from the current call of this function, so the callers up
        // the recursion still go on to their remaining children.
        ASSERT_EQ(children[i]->getParent(), &node);
        ASSERT_EQ(children[i]->isRunning(), node.isRunning());
        if (i > 0) {
            ASSERT_LE(children[i - 1]->getLocalZOrder(), children[i]->getLocalZOrder());
        }
        expectConsistent(*children[i]);
    }
}

// Random tree surgery from outside and from inside actions, timers, and touch and custom
// handlers, with a fixed seed; the sanitizers catch any use of a freed node.
TEST(TreeStress, RandomMutationsFromCallbacksKeepTheTreeConsistent) {
    engine::Director director;
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    std::mt19937 random(20261223u);
    std::vector<RefPtr<Node>> pool;
    // Falls back to the scene while the pool is empty, which is how the first node gets attached
    // to it. The result is a raw pointer, kept valid here by the pool or the scene pointer.
    auto pick = [&]() -> Node* {
        if (pool.empty()) {
            return scene.get();
        }
        return pool[random() % pool.size()].get();
    };
    std::function<void()> mutate = [&] {
        Node* a = pick();
        Node* b = pick();
        switch (random() % 10) {
            case 0:
            case 1: {
                auto node = Node::create();
                node->setContentSize(engine::Size(50, 50));
                // The cast comes before the subtraction because the generator's type is unsigned
                // and 0 - 2 would wrap around. The z orders run from -2 to 2.
                a->addChild(node, static_cast<int>(random() % 5) - 2);
                pool.push_back(node);
                break;
            }
            case 2:
                if (a != scene.get()) {
                    a->removeFromParentAndCleanup(random() % 2 == 0);
                }
                break;
            case 3:
                a->setLocalZOrder(static_cast<int>(random() % 5) - 2);
                break;
            case 4:
                a->runAction(engine::Sequence::create(
                    engine::DelayTime::create(0.01f * static_cast<float>(random() % 5)),
                    engine::CallFunc::create([&] { mutate(); })));
                break;
            case 5:
                // Only three keys exist, "k0" to "k2", so a node is often given a key it already
                // uses.
                a->scheduleOnce([&](float) { mutate(); }, 0.01f * static_cast<float>(random() % 5),
                                "k" + std::to_string(random() % 3));
                break;
            case 6: {
                engine::TouchListener listener;
                listener.swallowTouches = random() % 2 == 0;
                listener.onTouchBegan = [&](engine::Touch&, engine::EventTouch&) {
                    mutate();
                    return random() % 2 == 0;
                };
                listener.onTouchEnded = [&](engine::Touch&, engine::EventTouch&) { mutate(); };
                director.getEventDispatcher().addTouchListener(listener, *a);
                break;
            }
            case 7:
                director.getEventDispatcher().addCustomEventListener(
                    "MUTATE", [&](engine::EventCustom&) { mutate(); }, 1, *a);
                break;
            case 8:
                a->removeAllChildrenWithCleanup(random() % 2 == 0);
                break;
            default:
                if (b != a && b != scene.get() && b->getParent() != nullptr &&
                    a->getParent() != b) {
                    // Holds a reference across the gap in which no parent owns the node. If
                    // addChild refuses it, the node simply stays detached.
                    RefPtr<Node> moved(b);
                    b->removeFromParentAndCleanup(false);
                    a->addChild(moved);  // refused when it would make a cycle
                }
                break;
        }
        // Forget some nodes: the tree, actions and callbacks may be their last owners.
        if (pool.size() > 40) {
            // Drops the oldest 20 of at least 41 entries, so the pool never becomes empty again.
            pool.erase(pool.begin(), pool.begin() + 20);
        }
    };
    int depth = 0;
    // Copies the unguarded function before mutate is replaced. The callbacks capture mutate by
    // reference, so they too go through the depth guard below, which lets at most nine calls nest.
    std::function<void()> guarded = mutate;
    mutate = [&] {
        if (depth > 8) {
            return;
        }
        ++depth;
        guarded();
        --depth;
    };
    for (int frame = 0; frame < 400; ++frame) {
        for (int i = 0; i < 5; ++i) {
            mutate();
        }
        // Begin, custom event and end are sent before the step, so touch and custom handlers
        // change the tree outside the update, and actions and timers change it during the update.
        director.getEventDispatcher().dispatchTouchBegan(1, engine::Vec2(10, 10));
        director.getEventDispatcher().dispatchCustomEvent("MUTATE");
        director.getEventDispatcher().dispatchTouchEnded(1, engine::Vec2(10, 10));
        director.step(0.016f);
        expectConsistent(*scene);
    }
    pool.clear();
}

}  // namespace
