/*
 * Drives chains of links through a real director and scene, and checks when each link hands over
 * to the next and when the links are freed. Recorder links append their names to a shared list, so
 * the order and timing of hand-overs can be read from it. Most tests drop the Chain right after
 * processing its first link, because a running chain has to live on through whatever it is waiting
 * for: an action on a node or a popup's close callback. Weak pointers then show whether the links
 * go away once that wait ends.
 */
#include "game/flow/Chain.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/ViewManager.h"
#include "game/flow/ActionLink.h"
#include "game/flow/FunctionLink.h"
#include "game/flow/TemplatePopupLink.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A running scene with a popup layer on a director of the test's own, stepped by hand.
class ChainTest : public ::testing::Test {
protected:
    // The popup layer is added before the scene runs, since the popup links show their popups on
    // it.
    ChainTest() {
        scene = engine::Scene::create();
        ViewManager::addPopupLayer(*scene);
        director.runWithScene(scene);
    }

    // Steps whole frames until at least the given time has been covered, so it can overshoot by
    // about a frame. The waits in the tests keep clear of the exact durations for that reason.
    void runFor(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) {
            director.step(kFrame);
        }
    }

    // The link captures the fixture by pointer and the name by copy, so it may outlive the
    // caller's string but not the test.
    std::shared_ptr<FunctionLink> recorder(const std::string& name) {
        return std::make_shared<FunctionLink>([this, name] { steps.push_back(name); });
    }

    engine::Director director;
    engine::RefPtr<engine::Scene> scene;
    std::vector<std::string> steps;
};

TEST_F(ChainTest, FunctionLinksRunInOrderInsideTheFirstProcessCall) {
    Chain chain;
    for (const char* name : {"a", "b", "c"}) {
        chain.addLink(recorder(name));
    }
    EXPECT_EQ(chain.getLength(), 3);
    // Holding only the first link must be enough to keep the later ones alive once the chain is
    // emptied.
    std::shared_ptr<ILink> first = chain.getFirstLink();
    chain = Chain();  // the builder drops its chain right after starting it
    first->process();
    EXPECT_EQ(steps, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ChainTest, NullLinksAreNotCounted) {
    Chain chain;
    chain.addLink(nullptr);
    EXPECT_EQ(chain.getLength(), 0);
    EXPECT_EQ(chain.getFirstLink(), nullptr);
}

TEST_F(ChainTest, EmptyFunctionThrowsBadFunctionCall) {
    auto link = std::make_shared<FunctionLink>(std::function<void()>());
    EXPECT_THROW(link->process(), std::bad_function_call);
}

TEST_F(ChainTest, ActionLinkWaitsForItsActionThenReleasesNodeAndAction) {
    auto node = engine::Node::create();
    scene->addChild(node);
    auto delay = engine::DelayTime::create(0.5f);
    // The baselines are taken after addChild and before the link exists, so they count the scene's
    // hold on the node but nothing of the chain's. Returning to them later proves that link and
    // action let go of both objects.
    const unsigned nodeRefs = node->getReferenceCount();
    const unsigned delayRefs = delay->getReferenceCount();

    Chain chain;
    chain.addLink(recorder("before"));
    chain.addLink(std::make_shared<ActionLink>(node, delay));
    chain.addLink(recorder("after"));
    std::weak_ptr<ILink> first = chain.getFirstLink();
    chain.getFirstLink()->process();
    chain = Chain();

    EXPECT_EQ(steps, (std::vector<std::string>{"before"}));
    EXPECT_GT(node->getReferenceCount(), nodeRefs);
    runFor(0.4f);
    EXPECT_EQ(steps, (std::vector<std::string>{"before"}));
    // Together with the 0.4 s before, this passes the 0.5 s delay.
    runFor(0.2f);
    EXPECT_EQ(steps, (std::vector<std::string>{"before", "after"}));
    director.step(kFrame);  // the finished sequence leaves the action manager
    EXPECT_EQ(node->getReferenceCount(), nodeRefs);
    EXPECT_EQ(delay->getReferenceCount(), delayRefs);
    EXPECT_TRUE(first.expired()) << "a finished chain frees itself";
}

TEST_F(ChainTest, StoppedActionFreesTheChainWithoutContinuing) {
    auto node = engine::Node::create();
    scene->addChild(node);
    Chain chain;
    chain.addLink(std::make_shared<ActionLink>(node, engine::DelayTime::create(1.0f)));
    chain.addLink(recorder("after"));
    // Watching the last link shows that the whole rest of the chain is released, not just the link
    // whose action was stopped.
    std::weak_ptr<ILink> last = chain.getLastLink();
    chain.getFirstLink()->process();
    chain = Chain();
    runFor(0.2f);
    node->stopAllActions();
    // Long enough for the 1 s delay to have ended, had it still been running.
    runFor(2.0f);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(last.expired());
}

TEST_F(ChainTest, WinCycleHandsOverOneFrameLaterAndKeepsCycling) {
    int shown = 0;
    auto cycle = engine::RepeatForever::create(engine::Sequence::create(
        engine::CallFunc::create([&] { ++shown; }), engine::DelayTime::create(1.0f)));
    Chain chain;
    chain.addLink(std::make_shared<WinCycleActionLink>(scene, cycle));
    chain.addLink(recorder("next"));
    chain.getFirstLink()->process();
    chain = Chain();

    EXPECT_TRUE(steps.empty()) << "the hand-over waits for the next frame";
    director.step(kFrame);
    EXPECT_EQ(steps, (std::vector<std::string>{"next"}));
    EXPECT_EQ(shown, 1);
    // The first showing has been counted already; the cycle repeats each second, so 2.5 s more add
    // two and make three.
    runFor(2.5f);
    EXPECT_EQ(shown, 3) << "the cycle goes on after the hand-over";
    EXPECT_EQ(steps.size(), 1u);
    scene->stopAllActions();  // what the next spin does
    runFor(2.0f);
    EXPECT_EQ(shown, 3);
}

TEST_F(ChainTest, PopupLinkShowsThePopupAndHandsOverOnceWhenClosed) {
    auto link = std::make_shared<TemplatePopupLink>();
    std::function<void()> close = link->closeCallback();
    auto popup = engine::Node::create();
    link->setPopup(popup);
    Chain chain;
    chain.addLink(link);
    chain.addLink(recorder("after"));
    std::weak_ptr<ILink> weak = link;
    chain.getFirstLink()->process();
    chain = Chain();
    link.reset();

    EXPECT_EQ(popup->getParent(), ViewManager::getPopupLayer());
    EXPECT_TRUE(steps.empty());
    runFor(1.0f);
    EXPECT_TRUE(steps.empty()) << "a popup step lasts until the popup closes";
    close();
    // The second call checks that closing twice does not run the following link twice.
    close();
    EXPECT_EQ(steps, (std::vector<std::string>{"after"}));
    close = nullptr;
    // The test still holds the popup here, so the popup must not be what keeps the link alive.
    EXPECT_TRUE(weak.expired());
}

TEST_F(ChainTest, PopupDestroyedWithoutClosingFreesTheChain) {
    auto link = std::make_shared<TemplatePopupLink>();
    auto popup = engine::Node::create();
    // The popup holds its close callback, as the template popups do.
    struct Holder : engine::Ref {
        std::function<void()> callback;
    };
    auto holder = engine::makeRef<Holder>();
    // Builds the ownership line popup, holder, callback, link. The link must not hold on to the
    // popup once it is shown, or the two would keep each other alive for good.
    holder->callback = link->closeCallback();
    popup->setUserObject(holder);
    holder.reset();
    link->setPopup(popup);
    std::weak_ptr<ILink> weak = link;
    link->process();
    link.reset();
    // With the local references gone, the popup layer is the popup's last owner, and removing its
    // children releases everything down to the link.
    popup.reset();
    ASSERT_FALSE(weak.expired());
    ViewManager::getPopupLayer()->removeAllChildren();
    EXPECT_TRUE(weak.expired());
}

TEST_F(ChainTest, PopupLinkWithoutPopupLayerDoesNotStallTheChain) {
    // This scene never gets a popup layer, unlike the one set up by the fixture.
    auto bare = engine::Scene::create();
    director.replaceScene(bare);
    director.step(kFrame);
    Chain chain;
    auto link = std::make_shared<TemplatePopupLink>(engine::Node::create());
    chain.addLink(link);
    chain.addLink(recorder("after"));
    chain.getFirstLink()->process();
    EXPECT_EQ(steps, (std::vector<std::string>{"after"}));
}

TEST_F(ChainTest, PopupLinkWithoutPopupHandsOverAtOnce) {
    Chain chain;
    chain.addLink(std::make_shared<TemplatePopupLink>());
    chain.addLink(recorder("after"));
    chain.getFirstLink()->process();
    EXPECT_EQ(steps, (std::vector<std::string>{"after"}));
}

}  // namespace
