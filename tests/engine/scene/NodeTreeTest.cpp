/*
 * Checks the node tree: child order, lookup, ownership, lifecycle calls, and what happens to
 * scheduled callbacks, actions and listeners when nodes leave the screen or die. LoggingNode
 * writes its lifecycle into a shared log, so many tests compare whole sequences, including the
 * moment of destruction. The difference tested again and again is between removal without cleanup,
 * which suspends a node's work, and removal with cleanup, which ends it. The last tests cover
 * callbacks that hold a reference to their own node and must give it up when removed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Node;
using engine::RefPtr;

// Records its lifecycle calls into a shared log.
class LoggingNode : public Node {
public:
    LoggingNode(std::vector<std::string>* log, std::string name) : m_log(log) {
        setName(std::move(name));
    }
    void onEnter() override {
        // The base call comes first and enters the children, so a child is logged before its
        // parent and the running flag is already set.
        Node::onEnter();
        m_log->push_back("enter " + getName() + (isRunning() ? " running" : ""));
    }
    void onExit() override {
        // Logged before the base call takes the children off, so on the way out the parent comes
        // first.
        m_log->push_back("exit " + getName());
        Node::onExit();
    }
    void cleanup() override {
        m_log->push_back("cleanup " + getName());
        Node::cleanup();
    }

protected:
    ~LoggingNode() override { m_log->push_back("destroyed " + getName()); }

private:
    std::vector<std::string>* m_log;
};

class NodeTreeTest : public testing::Test {
protected:
    // The z set here counts when addChild is called without one; a z given to addChild replaces
    // it.
    RefPtr<Node> named(const std::string& name, int z = 0) {
        auto node = Node::create();
        node->setName(name);
        node->setLocalZOrder(z);
        return node;
    }
    static std::string childNames(const Node& parent) {
        std::string names;
        for (const auto& child : parent.getChildren()) {
            names += child->getName();
        }
        return names;
    }

    engine::Director director;
    std::vector<std::string> log;
};

TEST_F(NodeTreeTest, ChildrenAreOrderedByZThenByArrival) {
    auto parent = Node::create();
    parent->addChild(named("a"), 1);
    parent->addChild(named("b"), -1);
    parent->addChild(named("c"), 1);
    parent->addChild(named("d"), 0);
    parent->addChild(named("e"), -1);
    // z -1 holds b and e, z 0 holds d, and z 1 holds a and c, each group in the order of arrival.
    EXPECT_EQ(childNames(*parent), "bedac");
}

TEST_F(NodeTreeTest, NewZOrderPutsTheNodeAfterItsNewEquals) {
    auto parent = Node::create();
    auto a = named("a"), b = named("b"), c = named("c");
    parent->addChild(a, 0);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    a->setLocalZOrder(1);  // joins z 1 after c
    EXPECT_EQ(childNames(*parent), "bca");
    // reorderChild moves the node even when z is unchanged, whereas setLocalZOrder with the same
    // value leaves it in place.
    parent->reorderChild(c, 1);  // same z, moves behind a
    EXPECT_EQ(childNames(*parent), "bac");
    EXPECT_EQ(c->getLocalZOrder(), 1);
}

TEST_F(NodeTreeTest, LookupByTagNameAndPath) {
    auto root = Node::create();
    auto panel = named("panel");
    auto buttons = named("buttons");
    auto ok = named("ok");
    root->addChild(panel);
    panel->addChild(buttons, 0, 42);
    buttons->addChild(ok);
    EXPECT_EQ(root->getChildByName("panel"), panel.get());
    EXPECT_EQ(panel->getChildByTag(42), buttons.get());
    EXPECT_EQ(root->getChildByPath("panel/buttons/ok"), ok.get());
    EXPECT_EQ(root->getChildByPath("panel"), panel.get());
    // The typed lookup returns null when the name matches but the node is not of the requested
    // type.
    EXPECT_EQ(root->getChildByName<engine::Scene>("panel"), nullptr);  // wrong type
    // An empty part anywhere makes the path fail. "panel/ok" fails because each part must name a
    // direct child, and ok sits one level deeper, under buttons.
    for (const char* missing : {"", "panel/", "/panel", "panel//ok", "panel/ok", "nothing"}) {
        EXPECT_EQ(root->getChildByPath(missing), nullptr) << missing;
    }
}

TEST_F(NodeTreeTest, DescendantLookupSearchesDepthFirstInDrawingOrder) {
    auto root = Node::create();
    auto back = named("back", -1);
    auto front = named("front", 1);
    // Added in reverse, so that the z order and not the order of arrival decides which branch is
    // searched first.
    root->addChild(front);
    root->addChild(back);
    auto deepInBack = named("label");
    back->addChild(named("frame"));
    back->getChildByName("frame")->addChild(deepInBack);
    front->addChild(named("label"));
    // The label two levels down in the back branch wins over the nearer one in front, because a
    // branch is searched to its end before the next begins.
    EXPECT_EQ(root->getDescendantByName("label"), deepInBack.get());
    EXPECT_EQ(root->getDescendantByName("front"), front.get());
    EXPECT_EQ(root->getDescendantByName("missing"), nullptr);
}

TEST_F(NodeTreeTest, RefusesNullSelfAlreadyParentedAndCycles) {
    auto a = Node::create(), b = Node::create(), other = Node::create();
    a->addChild(nullptr);
    // These refused calls change nothing and do not throw, which the counts below confirm.
    a->addChild(a);
    a->addChild(b);
    other->addChild(b, 0, 99);  // b already has a parent: neither added nor retagged
    b->addChild(a);             // a is b's ancestor
    EXPECT_EQ(a->getChildrenCount(), 1u);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(b->getParent(), a.get());
    EXPECT_EQ(b->getTag(), Node::INVALID_TAG);
    EXPECT_EQ(b->getChildrenCount(), 0u);
}

TEST_F(NodeTreeTest, ParentOwnsItsChildren) {
    auto parent = Node::create();
    Node* raw = nullptr;
    {
        auto child = engine::makeRef<LoggingNode>(&log, "child");
        raw = child.get();
        parent->addChild(child);
    }
    // The local reference is gone, so the single one left is the parent's.
    EXPECT_EQ(raw->getReferenceCount(), 1u);
    EXPECT_TRUE(log.empty());
    parent->removeChild(raw);
    // No exit is logged, because the parent was never on screen; cleanup runs regardless of that.
    EXPECT_EQ(log, (std::vector<std::string>{"cleanup child", "destroyed child"}));
}

TEST_F(NodeTreeTest, EnterAndExitFollowTheRunningTree) {
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    auto parent = engine::makeRef<LoggingNode>(&log, "parent");
    parent->addChild(engine::makeRef<LoggingNode>(&log, "child"));
    EXPECT_TRUE(log.empty());  // not on screen yet
    scene->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"enter child running", "enter parent running"}));
    log.clear();
    // The false argument leaves out the cleanup, so the log shows exits alone and the nodes could
    // be added again with their work intact.
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (std::vector<std::string>{"exit parent", "exit child"}));
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(parent->getChildren()[0]->isRunning());
}

TEST_F(NodeTreeTest, HooksRunOnEnterExitAndCleanup) {
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    auto node = Node::create();
    node->setOnEnterCallback([&] { log.push_back("enter"); });
    node->setOnExitCallback([&] { log.push_back("exit"); });
    node->setOnCleanupCallback([&] { log.push_back("cleanup"); });
    scene->addChild(node);
    // Without an argument, removal includes the cleanup, which runs after the exit.
    node->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit", "cleanup"}));
}

TEST_F(NodeTreeTest, CleanupStopsActionsCallbacksAndListenersOfTheWholeSubtree) {
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int ticks = 0, heard = 0;
    child->schedule([&](float) { ++ticks; }, "tick");
    // An action that never ends by itself, so a count of zero later on can come only from the
    // cleanup.
    child->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 90.0f)));
    director.getEventDispatcher().addCustomEventListener(
        "PING", [&](engine::EventCustom&) { ++heard; }, 1, *child);
    director.step(0.1f);
    // Proves that the callback was live before the removal; without this the later checks could
    // pass for the wrong reason.
    ASSERT_EQ(ticks, 1);

    // Everything was attached to the child, but the parent is removed, so the cleanup has to reach
    // down the tree.
    parent->removeFromParentAndCleanup(true);
    EXPECT_FALSE(child->isScheduled("tick"));
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(director.getEventDispatcher().getListenerCount(), 0u);
    // Put back on screen: nothing of the old life comes back.
    scene->addChild(parent);
    director.step(0.1f);
    director.getEventDispatcher().dispatchCustomEvent("PING");
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(heard, 0);
}

TEST_F(NodeTreeTest, CallbacksOfANodeOffScreenWaitAndResumeWithTheirTiming) {
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    auto node = Node::create();
    int runs = 0;
    node->scheduleOnce([&](float) { ++runs; }, 1.0f, "later");
    // Longer than the delay of one second, but time does not count while the node is off screen.
    director.step(2.0f);
    EXPECT_EQ(runs, 0);  // scheduled before it entered: waits
    scene->addChild(node);
    director.step(0.5f);
    EXPECT_EQ(runs, 0);
    node->removeFromParentAndCleanup(false);
    director.step(5.0f);
    EXPECT_EQ(runs, 0);
    scene->addChild(node);
    // The two halves on screen add up to the full second: 0.5 before the removal and 0.5 now. The
    // 5 seconds in between are not counted.
    director.step(0.5f);
    EXPECT_EQ(runs, 1);
}

TEST_F(NodeTreeTest, ScheduledUpdateCallsTheVirtualUpdate) {
    struct Ticker : Node {
        float total = 0.0f;
        void update(float dt) override { total += dt; }
    };
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    auto ticker = engine::makeRef<Ticker>();
    scene->addChild(ticker);
    ticker->scheduleUpdate();
    director.step(0.25f);
    director.step(0.5f);
    // 0.25 + 0.5 arrives through the override, so the scheduler calls update on the real type.
    EXPECT_FLOAT_EQ(ticker->total, 0.75f);
    ticker->unscheduleUpdate();
    director.step(0.5f);
    EXPECT_FLOAT_EQ(ticker->total, 0.75f);
}

TEST_F(NodeTreeTest, UnscheduleFromInsideItsOwnCallback) {
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    auto node = Node::create();
    scene->addChild(node);
    int runs = 0;
    node->schedule(
        [&](float) {
            if (++runs == 3) {
                node->unschedule("spin");
            }
        },
        0.1f, "spin");
    // Each step of 0.125 is longer than the interval of 0.1, so ten steps would carry the count
    // past 3 if the unschedule did not take effect.
    for (int i = 0; i < 10; ++i) {
        director.step(0.125f);
    }
    EXPECT_EQ(runs, 3);
}

TEST_F(NodeTreeTest, CallbackRemovingItsOwnNodeWithCleanupIsSafe) {
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    auto node = engine::makeRef<LoggingNode>(&log, "self");
    scene->addChild(node);
    LoggingNode* raw = node.get();
    // Captures a plain pointer, because a RefPtr in the callback would be one more owner of the
    // node.
    raw->scheduleOnce([raw](float) { raw->removeFromParent(); }, 0.0f, "remove");
    // The scene now holds the last reference, so the removal inside the callback destroys the node
    // that the callback belongs to.
    node.reset();
    director.step(0.1f);
    EXPECT_EQ(log.back(), "destroyed self");
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTreeTest, UserObjectIsRetainedUntilReplaced) {
    auto node = Node::create();
    auto object = engine::makeRef<LoggingNode>(&log, "payload");
    // The node becomes an owner of the object, while setUserData below just stores an address and
    // keeps nothing alive.
    node->setUserObject(object);
    int marker = 5;
    node->setUserData(&marker);
    object.reset();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(node->getUserData(), &marker);
    node->setUserObject(nullptr);
    // No cleanup is logged, because the payload is not a child and takes no part in the tree's
    // lifecycle.
    EXPECT_EQ(log, (std::vector<std::string>{"destroyed payload"}));
}

TEST_F(NodeTreeTest, RemoveAllChildrenExitsAndCleansEveryOne) {
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    scene->addChild(engine::makeRef<LoggingNode>(&log, "a"));
    scene->addChild(engine::makeRef<LoggingNode>(&log, "b"));
    log.clear();
    scene->removeAllChildren();
    // Each child exits and is cleaned up in turn, but none is destroyed until all have been
    // handled, so a later child's exit can still reach an earlier sibling.
    EXPECT_EQ(log, (std::vector<std::string>{"exit a", "cleanup a", "exit b", "cleanup b",
                                             "destroyed a", "destroyed b"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTreeTest, GetSceneFindsTheRoot) {
    auto scene = engine::Scene::create();
    auto layer = Node::create();
    auto leaf = Node::create();
    scene->addChild(layer);
    layer->addChild(leaf);
    EXPECT_EQ(leaf->getScene(), scene.get());
    layer->removeChild(leaf.get());
    // The search follows the parents to the root, so a leaf cut off from its layer finds no scene.
    EXPECT_EQ(leaf->getScene(), nullptr);
}

TEST_F(NodeTreeTest, CallbackOwningItsNodeReleasesItWhenUnscheduled) {
    auto node = engine::makeRef<LoggingNode>(&log, "owned");
    LoggingNode* raw = node.get();
    // A cycle: the callback keeps the node alive, and the node's schedule keeps the callback.
    // Unscheduling is what breaks it.
    raw->schedule([keep = node](float) {}, 1.0f, "keep");
    node.reset();
    EXPECT_TRUE(log.empty());
    raw->unschedule("keep");  // drops the last reference from inside the scheduler
    EXPECT_EQ(log, (std::vector<std::string>{"destroyed owned"}));
}

TEST_F(NodeTreeTest, ListenerOwningItsNodeReleasesItWhenRemoved) {
    auto node = engine::makeRef<LoggingNode>(&log, "owned");
    auto& dispatcher = director.getEventDispatcher();
    const auto id = dispatcher.addCustomEventListener(
        "E", [keep = node](engine::EventCustom&) {}, 1, *node);
    // A second listener for the same event, so the removal has to take out one entry and leave the
    // other in place.
    dispatcher.addCustomEventListener(
        "E", [](engine::EventCustom&) {}, 2);
    node.reset();
    // Removal destroys the captured reference and with it the node, whose own destruction also
    // clears its listeners, so the dispatcher is entered again while removing.
    dispatcher.removeEventListener(id);
    EXPECT_EQ(log, (std::vector<std::string>{"destroyed owned"}));
    EXPECT_EQ(dispatcher.getListenerCount(), 1u);
}

TEST_F(NodeTreeTest, DirectorGoingAwayReleasesNodesHeldByItsCallbacks) {
    {
        // Declared first in the block, so it is destroyed last: the local references go before it,
        // and its own destruction has to release what the callbacks still hold.
        engine::Director inner;
        auto scene = engine::Scene::create();
        inner.runWithScene(scene);
        auto held = engine::makeRef<LoggingNode>(&log, "held");
        held->schedule([keep = held](float) {}, "keep");
        inner.getEventDispatcher().addCustomEventListener(
            "E", [keep = held](engine::EventCustom&) {}, 1, *held);
        held->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 1)));
        // Off screen: only its own callback, listener and action keep it.
    }
    // The log belongs to the fixture and outlives the block. A count of one shows that the node
    // was neither leaked nor destroyed twice.
    EXPECT_EQ(std::count(log.begin(), log.end(), "destroyed held"), 1);
}

TEST_F(NodeTreeTest, SettingTheSameZOrderKeepsThePlace) {
    auto parent = Node::create();
    auto a = named("a"), b = named("b");
    parent->addChild(a, 3);
    parent->addChild(b, 3);
    // Unlike a real change of z, this must not send a behind b.
    a->setLocalZOrder(3);
    EXPECT_EQ(childNames(*parent), "ab");
}

}  // namespace
