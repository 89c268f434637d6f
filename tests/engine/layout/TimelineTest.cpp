/*
 * Runs a small celebration layout, built from JSON, through the engine's timeline and checks frame
 * positions, hooks, events and ownership. The fixture loads the layout into a running scene and
 * builds a timeline from the same file. A test then runs the timeline as an action on a node,
 * picks a range with a goto or play call, and advances the director by fixed steps. The timeline
 * moves only when the director steps, so the results don't depend on real time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

// At normal speed one step of this length moves the timeline by one frame, so step counts and
// frame numbers can be compared directly.
constexpr float FRAME = 1.0f / 60.0f;

// Panel_1 grows from 0 to 1 over frames 0 to 10, holds, and has two events in its closing part.
const char* CELEBRATION = R"({
  "format": "slots-layout", "version": 1,
  "root": {"kind": "Node", "name": "root", "children": [
    {"kind": "Node", "name": "Panel_1", "children": [{"kind": "Text", "name": "counter"}]}]},
  "timeline": {
    "duration": 240,
    "tracks": [{"node": "Panel_1", "property": "scale",
                "keys": [{"frame": 0, "value": [0, 0]}, {"frame": 10, "value": [1, 1]}]},
               {"node": "counter", "property": "visible",
                "keys": [{"frame": 0, "value": false}, {"frame": 5, "value": true}]}],
    "events": [{"frame": 200, "name": "closing_animation"}, {"frame": 240, "name": "last_frame"}],
    "animations": [{"name": "appear", "start": 0, "end": 10}, {"name": "loop", "start": 10, "end": 22}]
  }
})";

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = engine::Scene::create();
        director.runWithScene(scene);
        engine::LayoutFile file = engine::LayoutLoader::loadFromString(CELEBRATION, "Win.json");
        ASSERT_TRUE(file.ok) << file.message;
        root = file.root;
        scene->addChild(root);
        timeline = engine::Timeline::create(file.timeline);
        panel = root->getChildByName("Panel_1");
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            director.step(FRAME);
        }
    }

    // Members are destroyed in reverse order, so the timeline, nodes and scene are released before
    // the director goes.
    engine::Director director;
    engine::RefPtr<engine::Scene> scene;
    engine::RefPtr<engine::Node> root;
    engine::RefPtr<engine::Timeline> timeline;
    // Not owning: the tree under root keeps the panel alive, so it must not be used once that tree
    // is gone.
    engine::Node* panel = nullptr;
};

TEST_F(TimelineTest, AFrameRangePlayedOnceReachesItsLastFrameHookOnTimeAndStops) {
    root->runAction(timeline);
    int hooks = 0;
    timeline->setLastFrameCallFunc([&] { ++hooks; });
    timeline->gotoFrameAndPlay(0, 10, false);
    // The goto applies its start frame at once: the scale is already 0 before the director has
    // stepped.
    EXPECT_FLOAT_EQ(panel->getScaleX(), 0.0f);
    frames(5);
    EXPECT_EQ(timeline->getCurrentFrame(), 5);
    // Halfway between the keys at frames 0 and 10, so 5/10 gives 0.5.
    EXPECT_FLOAT_EQ(panel->getScaleX(), 0.5f);
    EXPECT_TRUE(root->getDescendantByName("counter")->isVisible());
    frames(4);
    EXPECT_EQ(hooks, 0);
    frames(1);
    EXPECT_EQ(hooks, 1);
    EXPECT_FALSE(timeline->isPlaying());
    frames(30);
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(timeline->getCurrentFrame(), 10);
}

TEST_F(TimelineTest, TheIntroHandsOverToALoopThatCallsItsHookEveryRound) {
    root->runAction(timeline);
    int loops = 0;
    timeline->gotoFrameAndPlay(0, 10, false);
    // The hook clears and replaces itself while it is being called, so the timeline must cope with
    // that change during the call.
    timeline->setLastFrameCallFunc([&] {
        timeline->clearLastFrameCallFunc();
        timeline->pause();
        timeline->gotoFrameAndPlay(10, 22, true);
        timeline->setLastFrameCallFunc([&] { ++loops; });
    });
    frames(10);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_TRUE(timeline->isLooping());
    EXPECT_EQ(timeline->getStartFrame(), 10);
    // The loop from 10 to 22 is 12 frames long, so 36 steps make three rounds.
    frames(12 * 3);
    EXPECT_EQ(loops, 3);
    EXPECT_GE(timeline->getCurrentFrame(), 10);
    EXPECT_LE(timeline->getCurrentFrame(), 22);
}

TEST_F(TimelineTest, FrameEventsFireOnceInOrderAsTheirFramesAreReached) {
    root->runAction(timeline);
    std::vector<std::string> events;
    timeline->setFrameEventCallFunc([&](const engine::TimelineFrameEvent& e) {
        events.push_back(e.name + "@" + std::to_string(e.frame));
    });
    // Without an end frame the range runs to the duration, 240. Frame 200 is therefore the tenth
    // step from 190.
    timeline->gotoFrameAndPlay(190, false);
    frames(9);
    EXPECT_TRUE(events.empty());
    frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"closing_animation@200"}));
    // One long frame crosses the rest of the range.
    director.step(2.0f);
    // Two seconds are 120 frames, far more than the 40 left, yet the event on the last frame still
    // fires, and only once.
    EXPECT_EQ(events, (std::vector<std::string>{"closing_animation@200", "last_frame@240"}));
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(TimelineTest, HalfSpeedTakesTwiceAsLongAndNamedAnimationsPlayTheirRange) {
    root->runAction(timeline);
    timeline->setTimeSpeed(0.5f);
    int hooks = 0;
    timeline->setLastFrameCallFunc([&] { ++hooks; });
    ASSERT_TRUE(timeline->play("appear", false));
    // At half speed 19 steps reach frame 9.5, and the twentieth reaches 10.
    frames(19);
    EXPECT_EQ(hooks, 0);
    frames(1);
    EXPECT_EQ(hooks, 1);
    // An unknown name is refused and leaves the range of "appear" in place.
    EXPECT_FALSE(timeline->play("no_such_animation", true));
    EXPECT_EQ(timeline->getEndFrame(), 10);
}

TEST_F(TimelineTest, AHookThatRemovesItsLayerWithCleanupEndsTheTimelineSafely) {
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(0, 10, false);
    engine::Node* layer = root.get();
    // The hook holds a plain pointer, since a counted reference would keep the layer alive and
    // defeat the test.
    timeline->setLastFrameCallFunc([layer] { layer->removeFromParent(); });
    // Only the running action and the scene keep them now: the hook drops the last references.
    timeline = nullptr;
    root = nullptr;
    // Ten steps reach the hook, and ten more check that stepping goes on after the removal.
    frames(20);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(TimelineTest, RunOnAChildItAnimatesThatPartOnly) {
    // The celebrations run their file's timeline on "Panel_1" rather than on the root.
    panel->runAction(timeline);
    timeline->gotoFrameAndPlay(0, 10, false);
    frames(10);
    EXPECT_FLOAT_EQ(panel->getScaleX(), 1.0f);
}

}  // namespace
