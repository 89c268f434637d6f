/*
 * Sends touches, keys and custom events through the director's dispatcher and checks which
 * listeners hear them and in what order. Listeners are tied either to a node, where the drawing
 * order and the node's state decide, or to a fixed priority number. Most tests build overlapping
 * panels in a running scene, attach recorders that write to a shared log, dispatch by hand and
 * compare the log. A touch is followed by its id from began to ended, and the answer given at
 * began decides who hears the rest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using engine::EventTouch;
using engine::KeyCode;
using engine::Node;
using engine::RefPtr;
using engine::Touch;
using engine::TouchListener;
using engine::Vec2;

// Touches, keys and custom events against a real running scene.
class NodeEventsTest : public testing::Test {
protected:
    // Listeners bound to a node hear events while the node is on screen, so a scene has to be
    // running before a test dispatches.
    void SetUp() override {
        scene = engine::Scene::create();
        director.runWithScene(scene);
    }
    // Panels have the same size and, unless moved, the same place, so one point hits them all and
    // z decides the order.
    RefPtr<Node> panel(Node& parent, int z, const std::string& name) {
        auto node = Node::create();
        node->setName(name);
        node->setContentSize(engine::Size(100, 100));
        parent.addChild(node, z);
        return node;
    }
    // A listener that records phases under `name` and claims (and maybe swallows) touches.
    TouchListener recorder(const std::string& name, bool claim, bool swallow) {
        TouchListener listener;
        listener.swallowTouches = swallow;
        // The name is copied because the listener outlives this call; the log is reached through
        // the fixture. The returned claim decides whether the later phases of this touch arrive.
        listener.onTouchBegan = [this, name, claim](Touch&, EventTouch&) {
            log.push_back(name + " began");
            return claim;
        };
        listener.onTouchMoved = [this, name](Touch&, EventTouch&) {
            log.push_back(name + " moved");
        };
        listener.onTouchEnded = [this, name](Touch&, EventTouch&) {
            log.push_back(name + " ended");
        };
        listener.onTouchCancelled = [this, name](Touch&, EventTouch&) {
            log.push_back(name + " cancelled");
        };
        return listener;
    }
    engine::EventDispatcher& dispatcher() { return director.getEventDispatcher(); }

    engine::Director director;
    RefPtr<engine::Scene> scene;
    std::vector<std::string> log;
};

TEST_F(NodeEventsTest, TopMostDrawnNodeHearsFirstAndSwallowingStopsTheRest) {
    auto background = panel(*scene, 0, "background");
    auto popupLayer = panel(*scene, 2, "popupLayer");
    auto hud = panel(*scene, 1, "hud");
    auto button = panel(*hud, -1, "button");  // drawn before the hud itself
    dispatcher().addTouchListener(recorder("background", true, false), *background);
    dispatcher().addTouchListener(recorder("hud", true, false), *hud);
    dispatcher().addTouchListener(recorder("button", true, false), *button);
    // Registered last but heard first: the popup has the highest z of the scene's children, and
    // registration order does not count between nodes.
    dispatcher().addTouchListener(recorder("popup", true, true), *popupLayer);
    dispatcher().dispatchTouchBegan(1, Vec2(50, 50));
    // Swallowing stops the touch for listeners that come later, even though they would have
    // claimed it.
    EXPECT_EQ(log, (std::vector<std::string>{"popup began"}));

    dispatcher().dispatchTouchEnded(1, Vec2(50, 50));
    popupLayer->removeFromParent();  // the popup closes: its listener goes with it
    log.clear();
    dispatcher().dispatchTouchBegan(2, Vec2(50, 50));
    // With nobody swallowing, the touch travels through everyone, front to back. The button comes
    // after its parent because its z of -1 draws it underneath.
    EXPECT_EQ(log, (std::vector<std::string>{"hud began", "button began", "background began"}));
}

TEST_F(NodeEventsTest, FixedPrioritiesWrapTheSceneGraphListeners) {
    auto node = panel(*scene, 0, "node");
    // An int as second argument gives a fixed priority; a node ties the listener to the scene
    // graph.
    dispatcher().addTouchListener(recorder("fixed5", false, false), 5);
    dispatcher().addTouchListener(recorder("node", false, false), *node);
    dispatcher().addTouchListener(recorder("fixed-1", false, false), -1);
    dispatcher().addTouchListener(recorder("fixed0", false, false), 0);
    dispatcher().addTouchListener(recorder("fixed-7", false, false), -7);
    dispatcher().dispatchTouchBegan(1, Vec2(10, 10));
    // Lower numbers go first. Negative priorities run before the node listeners, while 0 and above
    // run after them.
    EXPECT_EQ(log, (std::vector<std::string>{"fixed-7 began", "fixed-1 began", "node began",
                                             "fixed0 began", "fixed5 began"}));
}

TEST_F(NodeEventsTest, OnlyClaimersHearMovesAndEndsAndASwallowerHidesItFromLaterOnes) {
    auto top = panel(*scene, 1, "top");
    auto bottom = panel(*scene, 0, "bottom");
    dispatcher().addTouchListener(recorder("top", false, false), *top);  // declines
    dispatcher().addTouchListener(recorder("bottom", true, true), *bottom);
    // Priority 1 comes after the node listeners, so the swallowing bottom panel keeps this one
    // from hearing anything.
    dispatcher().addTouchListener(recorder("fixed", true, false), 1);
    dispatcher().dispatchTouchBegan(3, Vec2(1, 1));
    dispatcher().dispatchTouchMoved(3, Vec2(2, 2));
    dispatcher().dispatchTouchEnded(3, Vec2(2, 2));
    dispatcher().dispatchTouchMoved(3, Vec2(4, 4));  // an ended touch is gone
    // The top panel heard the beginning but declined, so the move and the end go to the bottom
    // panel alone.
    EXPECT_EQ(log, (std::vector<std::string>{"top began", "bottom began", "bottom moved",
                                             "bottom ended"}));
    EXPECT_EQ(dispatcher().getTouchesDown(), 0u);
}

TEST_F(NodeEventsTest, TouchCarriesItsLocationsAndTheBoundNode) {
    auto node = panel(*scene, 0, "node");
    Vec2 start, previous, location;
    engine::EventTarget* target = nullptr;
    TouchListener listener;
    listener.onTouchBegan = [&](Touch&, EventTouch& event) {
        // The current target is the node the listener was bound to, which lets one handler serve
        // several nodes.
        target = event.getCurrentTarget();
        return true;
    };
    listener.onTouchMoved = [&](Touch& touch, EventTouch&) {
        start = touch.getStartLocation();
        previous = touch.getPreviousLocation();
        location = touch.getLocation();
    };
    dispatcher().addTouchListener(listener, *node);
    dispatcher().dispatchTouchBegan(1, Vec2(10, 10));
    dispatcher().dispatchTouchMoved(1, Vec2(20, 15));
    dispatcher().dispatchTouchMoved(1, Vec2(30, 40));
    EXPECT_EQ(target, node.get());
    EXPECT_EQ(start, Vec2(10, 10));
    // After two moves the previous location is that of the first move, not the start.
    EXPECT_EQ(previous, Vec2(20, 15));
    EXPECT_EQ(location, Vec2(30, 40));
}

TEST_F(NodeEventsTest, HitTestingAndVisibilityDecideWhoIsOffered) {
    auto parent = panel(*scene, 0, "parent");
    parent->setPosition(200, 200);
    auto button = panel(*parent, 1, "button");
    auto requireHit = recorder("button", true, true);
    // With this set, the touch must lie inside the button. The parent's position counts, which
    // puts the 100-unit button at 200 to 300 on both axes.
    requireHit.requireHit = true;
    dispatcher().addTouchListener(requireHit, *button);
    // Priority 10 runs after the nodes, so this listener hears just the touches that the button
    // did not swallow.
    dispatcher().addTouchListener(recorder("fallback", true, false), 10);

    dispatcher().dispatchTouchBegan(1, Vec2(50, 50));  // outside the button (at 200..300)
    dispatcher().dispatchTouchEnded(1, Vec2(50, 50));
    dispatcher().dispatchTouchBegan(2, Vec2(250, 250));  // on it: swallowed
    dispatcher().dispatchTouchEnded(2, Vec2(250, 250));
    parent->setVisible(false);  // a hidden parent hides the button from touches
    // The same point as before now misses the button, and the fallback hears it. This touch is
    // never ended, so the log stops at its beginning.
    dispatcher().dispatchTouchBegan(3, Vec2(250, 250));
    EXPECT_EQ(log, (std::vector<std::string>{"fallback began", "fallback ended", "button began",
                                             "button ended", "fallback began"}));
}

TEST_F(NodeEventsTest, ListenersOfNodesOffScreenOrPausedHearNothing) {
    auto node = panel(*scene, 0, "node");
    auto detached = Node::create();
    detached->setContentSize(engine::Size(100, 100));
    dispatcher().addTouchListener(recorder("node", false, false), *node);
    dispatcher().addTouchListener(recorder("detached", false, false), *detached);
    // Pausing the node silences its listener without removing it; the detached node is silent
    // because it was never added to the scene.
    node->pause();
    dispatcher().dispatchTouchBegan(1, Vec2(5, 5));
    dispatcher().dispatchTouchEnded(1, Vec2(5, 5));
    EXPECT_TRUE(log.empty());
    node->resume();
    dispatcher().dispatchTouchBegan(2, Vec2(5, 5));
    // Resuming brings back the first node, while the detached one still hears nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"node began"}));
}

TEST_F(NodeEventsTest, HandlerMayRemoveItsOwnNodeDuringATouch) {
    auto popup = panel(*scene, 5, "popup");
    auto below = panel(*scene, 0, "below");
    TouchListener closing;
    // The handler goes on using its captured popup after the removal has dropped the listener, so
    // the function must stay alive until it returns.
    closing.onTouchBegan = [&](Touch&, EventTouch&) {
        log.push_back("popup began");
        popup->removeFromParent();
        popup.reset();  // the last reference goes inside the handler
        return true;
    };
    dispatcher().addTouchListener(closing, *popup);
    dispatcher().addTouchListener(recorder("below", true, false), *below);
    dispatcher().dispatchTouchBegan(1, Vec2(5, 5));
    dispatcher().dispatchTouchEnded(1, Vec2(5, 5));
    // The touch still reaches the panel below, because the popup does not swallow. The popup had
    // claimed it, but its listener is gone by the time the touch ends.
    EXPECT_EQ(log, (std::vector<std::string>{"popup began", "below began", "below ended"}));
    EXPECT_EQ(dispatcher().getListenerCount(), 1u);
}

TEST_F(NodeEventsTest, BackKeyGoesToTheTopMostPopupWhichStopsIt) {
    auto layer = panel(*scene, 0, "layer");
    auto popup = panel(*scene, 2, "popup");
    std::vector<std::string> keys;
    engine::KeyboardListener layerKeys;
    layerKeys.onKeyReleased = [&](KeyCode key, engine::EventKeyboard&) {
        if (key == KeyCode::Back) {
            keys.push_back("layer back");
        }
    };
    engine::KeyboardListener popupKeys;
    popupKeys.onKeyReleased = [&](KeyCode key, engine::EventKeyboard& event) {
        if (key == KeyCode::Back) {
            keys.push_back("popup back");
            // Keys have no claim or swallow, so this call is what keeps the release from the layer
            // behind.
            event.stopPropagation();
        }
    };
    popupKeys.onKeyPressed = [&](KeyCode, engine::EventKeyboard&) { keys.push_back("pressed"); };
    dispatcher().addKeyboardListener(layerKeys, *layer);
    dispatcher().addKeyboardListener(popupKeys, *popup);
    // The layer has no handler for presses, and an unset handler is simply skipped.
    director.handleKeyPressed(KeyCode::Back);
    director.handleKeyReleased(KeyCode::Back);
    popup->removeFromParent();
    // The popup took its listener with it, so the same key now reaches the layer. No new press is
    // needed for a release to be delivered.
    director.handleKeyReleased(KeyCode::Back);
    EXPECT_EQ(keys, (std::vector<std::string>{"pressed", "popup back", "layer back"}));
    // Pins the numeric value, so a reordering of the enum shows up here.
    EXPECT_EQ(static_cast<int>(KeyCode::Back), 6);
}

TEST_F(NodeEventsTest, NodeBoundCustomListenerHearsOnlyWhileOnScreenAndGoesWithCleanup) {
    auto layer = engine::Layer::create();
    int heard = 0;
    dispatcher().addCustomEventListener(
        "PLAYER_CREDITS_UPDATED", [&](engine::EventCustom&) { ++heard; }, 1, *layer);
    dispatcher().dispatchCustomEvent("PLAYER_CREDITS_UPDATED");  // not on screen yet
    scene->addChild(layer);
    dispatcher().dispatchCustomEvent("PLAYER_CREDITS_UPDATED");
    // Removal without cleanup keeps the registration but silences it, and adding the layer again
    // is enough to make it hear.
    layer->removeFromParentAndCleanup(false);
    dispatcher().dispatchCustomEvent("PLAYER_CREDITS_UPDATED");
    scene->addChild(layer);
    dispatcher().dispatchCustomEvent("PLAYER_CREDITS_UPDATED");
    // Four events were sent; the first and third found the layer off screen.
    EXPECT_EQ(heard, 2);
    // Cleanup is what really removes the listener, so the event name has no listeners left.
    layer->removeFromParentAndCleanup(true);
    EXPECT_FALSE(dispatcher().hasCustomEventListeners("PLAYER_CREDITS_UPDATED"));
}

TEST_F(NodeEventsTest, SceneLayerFillsInBeforeTheFixedPriorityPlayer) {
    // The running scene's layer (priority 1) writes the end point before the player (2).
    struct Request {
        Vec2 end;
        bool playedWithEnd = false;
    };
    auto hud = engine::Layer::create();
    scene->addChild(hud);
    // The player is registered first on purpose: its priority of 2 has to put it after the layer's
    // 1, even though that listener is bound to a node.
    dispatcher().addCustomEventListener(
        "AnimationContainer_CoinsAnimationEvent",
        [](engine::EventCustom& e) {
            // Becomes true only if the end point was already written when the player ran.
            static_cast<Request*>(e.getUserData())->playedWithEnd =
                static_cast<Request*>(e.getUserData())->end == Vec2(900, 1100);
        },
        2);
    dispatcher().addCustomEventListener(
        "AnimationContainer_CoinsAnimationEvent",
        [](engine::EventCustom& e) {
            static_cast<Request*>(e.getUserData())->end = Vec2(900, 1100);
        },
        1, *hud);
    Request request;
    // The request is passed as an untyped pointer to a local. That works because dispatch calls
    // the listeners before it returns, and each handler must cast to the same type.
    dispatcher().dispatchCustomEvent("AnimationContainer_CoinsAnimationEvent", &request);
    EXPECT_TRUE(request.playedWithEnd);
}

TEST_F(NodeEventsTest, NodeDestroyedWithoutCleanupLeavesNoListenerBehind) {
    {
        // This node never enters a scene, so no exit or cleanup runs; its destruction at the end
        // of the block has to remove both listeners.
        auto node = Node::create();
        dispatcher().addTouchListener(recorder("gone", true, true), *node);
        dispatcher().addCustomEventListener(
            "E", [](engine::EventCustom&) {}, 1, *node);
    }
    EXPECT_EQ(dispatcher().getListenerCount(), 0u);
    dispatcher().dispatchTouchBegan(1, Vec2(1, 1));
    dispatcher().dispatchCustomEvent("E");
    EXPECT_TRUE(log.empty());
}

TEST_F(NodeEventsTest, DirectorConvertsFramePointsBeforeDispatch) {
    director.setFrameSize(engine::Size(1024, 576));
    director.setDesignResolutionSize(2048, 1152, engine::ResolutionPolicy::FixedHeight);
    Vec2 seen;
    TouchListener listener;
    listener.onTouchBegan = [&](Touch& touch, EventTouch&) {
        seen = touch.getLocation();
        return false;
    };
    dispatcher().addTouchListener(listener, 1);
    // The scale is 1024 / 2048 = 0.5, so x = 100 / 0.5 = 200 and, counted from the bottom, y =
    // (576 - 76) / 0.5 = 1000.
    director.handleTouchBegan(1, Vec2(100, 76));  // pixels from the top-left
    EXPECT_NEAR(seen.x, 200.0f, 1e-3f);
    EXPECT_NEAR(seen.y, 1000.0f, 1e-3f);
}

TEST_F(NodeEventsTest, PausingAScreensListenersRecursivelyLeavesOnlyThePopup) {
    auto menu = panel(*scene, 0, "menu");
    auto button = panel(*menu, 0, "button");
    auto popup = panel(*scene, 1, "popup");
    dispatcher().addTouchListener(recorder("menu", false, false), *menu);
    dispatcher().addTouchListener(recorder("button", false, false), *button);
    dispatcher().addTouchListener(recorder("popup", false, false), *popup);
    // The first argument pauses and the second carries it down to the children, so the button
    // falls silent with the menu.
    menu->setEventListenersPaused(true, true);
    dispatcher().dispatchTouchBegan(1, Vec2(5, 5));
    dispatcher().dispatchTouchEnded(1, Vec2(5, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"popup began"}));
    log.clear();
    menu->setEventListenersPaused(false, true);
    dispatcher().dispatchTouchBegan(2, Vec2(5, 5));
    // The button is heard before the menu: with z 0 it is drawn on top of its parent, unlike a
    // child with a negative z.
    EXPECT_EQ(log, (std::vector<std::string>{"popup began", "button began", "menu began"}));
}

}  // namespace
