/*
 * Runs engine actions on nodes by stepping a director by hand, so that time is exact and no real
 * clock is involved. The fixture puts one node in a running scene; a test starts actions on it,
 * advances the director with chosen time steps and compares position, scale, opacity or the number
 * of running actions. Besides the arithmetic of single actions, the tests fix the rules for
 * combining them: what happens within one step, what waits for the next, and who keeps a node
 * alive. A table of easing curves is checked separately as plain functions, without a director.
 */
#include "engine/actions/Actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using engine::RefPtr;
using engine::Vec2;

// A node that reports its destruction.
class CountedNode : public engine::Node {
public:
    // The counter belongs to the test and must outlive the node, which writes to it from its
    // destructor.
    explicit CountedNode(int* destroyed) : m_destroyed(destroyed) {}

protected:
    // Protected, so a test cannot delete the node directly; it goes away when its last reference
    // is released.
    ~CountedNode() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

class ActionsTest : public testing::Test {
protected:
    // The scene is running before the node joins it. In a node outside the running scene, actions
    // would wait and the steps below would change nothing.
    void SetUp() override {
        scene = engine::Scene::create();
        director.runWithScene(scene);
        node = engine::Node::create();
        scene->addChild(node);
    }
    // Splits time into equal frames, for tests where the frame in which something happens matters.
    // Most step sizes are binary fractions such as 0.25, which add up without rounding error.
    void steps(int count, float dt) {
        for (int i = 0; i < count; ++i) {
            director.step(dt);
        }
    }

    engine::Director director;  // first: every node below binds to it
    // Members are destroyed in reverse order, so these references are released while the director
    // still exists.
    RefPtr<engine::Scene> scene;
    RefPtr<engine::Node> node;
};

void expectPosition(const engine::Node& node, float x, float y) {
    EXPECT_FLOAT_EQ(node.getPositionX(), x);
    EXPECT_FLOAT_EQ(node.getPositionY(), y);
}

// A quarter of the way from (10, 20) to (110, 70) is (10 + 25, 20 + 12.5). The second step brings
// the time to 1.05, past the duration of 1, and the target is compared exactly because the end
// must not carry rounding error.
TEST_F(ActionsTest, MoveToIsProportionalAndEndsExactlyOnTarget) {
    node->setPosition(10, 20);
    node->runAction(engine::MoveTo::create(1.0f, Vec2(110, 70)));
    director.step(0.25f);
    expectPosition(*node, 35, 32.5f);
    director.step(0.8f);  // past the end: clamps to the target, not beyond
    EXPECT_EQ(node->getPosition(), Vec2(110, 70));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Each move has to add its own share to the current position. If each one set the position from
// its own start, the later one would wipe out the other's progress.
TEST_F(ActionsTest, MovesByOnTheSameNodeAddUp) {
    node->runAction(engine::MoveBy::create(1.0f, Vec2(100, 0)));
    node->runAction(engine::MoveBy::create(1.0f, Vec2(0, 40)));
    steps(4, 0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 40));
}

TEST_F(ActionsTest, SequenceCallsBackInTheStepThatFinishesTheMove) {
    std::vector<std::string> log;
    // Captured by reference and also used as the loop variable, so a callback records the frame in
    // which it runs.
    int frame = 0;
    node->runAction(engine::Sequence::create(
        engine::MoveBy::create(0.5f, Vec2(10, 0)), engine::CallFunc::create([&] {
            log.push_back("moved@" + std::to_string(frame) +
                          " x=" + std::to_string(static_cast<int>(node->getPositionX())));
        }),
        engine::DelayTime::create(0.5f),
        engine::CallFunc::create([&] { log.push_back("delayed@" + std::to_string(frame)); })));
    // The move takes 0.5, which is two frames of 0.25, and the delay two more, hence frames 2 and
    // 4. Frames 5 and 6 show that a finished sequence does not call back again.
    for (frame = 1; frame <= 6; ++frame) {
        director.step(0.25f);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"moved@2 x=10", "delayed@4"}));
}

TEST_F(ActionsTest, SequenceOfInstantActionsRunsCompletelyInTheFirstStep) {
    std::string order;
    node->runAction(engine::Sequence::create(engine::CallFunc::create([&] { order += "a"; }),
                                             engine::Hide::create(),
                                             engine::CallFunc::create([&] { order += "b"; })));
    EXPECT_EQ(order, "");  // nothing before the frame runs
    // A step of zero length is enough: instant actions need a frame but no time, and all three
    // parts run in the same one.
    director.step(0.0f);
    EXPECT_EQ(order, "ab");
    EXPECT_FALSE(node->isVisible());
}

// A missing part makes the whole sequence null instead of being skipped, and an empty list does
// the same. runAction accepts that null and returns null, so a failed creation can be passed
// straight on.
TEST_F(ActionsTest, SequenceRefusesNullParts) {
    RefPtr<engine::FiniteTimeAction> missing;
    EXPECT_EQ(engine::Sequence::create(engine::DelayTime::create(1.0f), missing), nullptr);
    EXPECT_EQ(engine::Sequence::create(std::vector<RefPtr<engine::FiniteTimeAction>>{}), nullptr);
    EXPECT_EQ(node->runAction(nullptr), nullptr);
}

TEST_F(ActionsTest, SpawnRunsPartsTogetherAndLastsAsLongAsTheLongest) {
    node->setOpacity(255);
    node->runAction(engine::Spawn::create(engine::MoveTo::create(1.0f, Vec2(100, 0)),
                                          engine::FadeOut::create(0.5f)));
    // After 0.5 the fade is complete and the move is halfway. The spawn still counts as one
    // running action, because it ends with its longest part.
    steps(2, 0.25f);
    EXPECT_EQ(node->getOpacity(), 0);
    expectPosition(*node, 50, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    steps(2, 0.25f);
    expectPosition(*node, 100, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatRestartsItsActionTheGivenNumberOfTimes) {
    int calls = 0;
    node->runAction(
        engine::Repeat::create(engine::Sequence::create(engine::MoveBy::create(0.25f, Vec2(1, 0)),
                                                        engine::CallFunc::create([&] { ++calls; })),
                               3));
    // One round lasts 0.25, or two steps, so three rounds are over after six; the other four show
    // that no fourth round starts. The position reaches 3 because each round moves on from where
    // the last one ended.
    steps(10, 0.125f);
    EXPECT_EQ(calls, 3);
    expectPosition(*node, 3, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatForeverCarriesLeftoverTimeIntoTheNextRun) {
    node->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 90.0f)));
    // One long frame covers two full runs and half of a third: 90 + 90 + 45 = 225. Dropping the
    // time left over at the end of a run would give a smaller angle.
    director.step(2.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 225.0f);
    director.step(0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 270.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// A run without duration uses up no time, so carrying leftover time onwards would loop without
// end. The rule is one run per frame instead, whatever the frame length.
TEST_F(ActionsTest, RepeatForeverOfAnInstantRunRunsOncePerFrame) {
    int calls = 0;
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::CallFunc::create([&] { ++calls; }))));
    steps(3, 0.1f);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionsTest, SpeedScalesTheTimeOfItsAction) {
    node->runAction(engine::Speed::create(engine::MoveBy::create(1.0f, Vec2(100, 0)), 2.0f));
    // At double speed 0.25 counts as 0.5 for the inner move, so the action lasting 1.0 ends after
    // 0.5 of real time.
    director.step(0.25f);
    expectPosition(*node, 50, 0);
    director.step(0.25f);
    expectPosition(*node, 100, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Three actions change different properties of one node side by side. ScaleBy multiplies the
// starting scale per axis: 2 * 0.5 = 1 and 2 * 3 = 6, with 1.5 and 4 halfway.
TEST_F(ActionsTest, ScaleFadeAndRotateReachTheirTargets) {
    node->setScale(2.0f);
    node->setRotation(350.0f);
    node->setOpacity(0);
    node->runAction(engine::ScaleBy::create(1.0f, 0.5f, 3.0f));
    node->runAction(engine::RotateTo::create(1.0f, 10.0f));  // the short way: +20 degrees
    node->runAction(engine::FadeTo::create(1.0f, 200));
    director.step(0.5f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 4.0f);
    // The angle is not wrapped on the way: 350 + 10 gives 360. At the end it is the requested 10,
    // not 370.
    EXPECT_FLOAT_EQ(node->getRotation(), 360.0f);
    EXPECT_EQ(node->getOpacity(), 100);
    director.step(0.5f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 6.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 10.0f);
    EXPECT_EQ(node->getOpacity(), 200);
}

TEST_F(ActionsTest, BezierFollowsTheCubicCurveAndEndsOnItsEndPoint) {
    node->setPosition(0, 0);
    // With the start at (0, 0) the halfway point is x = 37.5 + 12.5 = 50 and y = 37.5 + 37.5 = 75.
    const engine::BezierConfig curve{Vec2(0, 100), Vec2(100, 100), Vec2(100, 0)};
    node->runAction(engine::BezierTo::create(1.0f, curve));
    director.step(0.5f);
    // 0.375 * c1 + 0.375 * c2 + 0.125 * end at the half-way point.
    expectPosition(*node, 50, 75);
    director.step(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));

    // BezierBy treats all three points as offsets from the start, so the same curve yields (10,
    // 10) + (50, 75) halfway and (110, 10) at the end.
    auto other = engine::Node::create();
    scene->addChild(other);
    other->setPosition(10, 10);
    other->runAction(engine::BezierBy::create(1.0f, curve));  // relative to (10, 10)
    director.step(0.5f);
    expectPosition(*other, 60, 85);
    director.step(0.5f);
    EXPECT_EQ(other->getPosition(), Vec2(110, 10));
}

// The eased progress goes above 1 (about 1.088 at half time, as in the table below), so the inner
// move must not clamp it. Only the final position has to be exactly the target.
TEST_F(ActionsTest, BackOutEaseOvershootsAndSettlesOnTheTarget) {
    node->runAction(engine::EaseBackOut::create(engine::MoveTo::create(1.0f, Vec2(100, 0))));
    director.step(0.6f);
    EXPECT_GT(node->getPositionX(), 100.0f);  // past the end before coming back
    director.step(0.4f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
}

// One row of the curve table: `expected` is the result of `curve` for the input `at`, a point
// where the formula is easy to work out.
struct EaseCase {
    const char* name;
    float (*curve)(float);
    float at;
    float expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EaseCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const EaseCase& c, std::ostream* out) {
    *out << c.name;
}

class EasingCurves : public testing::TestWithParam<EaseCase> {};

TEST_P(EasingCurves, StartAtZeroEndAtOneAndPassTheirKnownPoint) {
    const EaseCase& c = GetParam();
    // Curves built on powers of two need their ends handled separately: 2^(10 * (t - 1)) is about
    // 0.001 at t = 0, far outside this tolerance.
    EXPECT_NEAR(c.curve(0.0f), 0.0f, 1e-6f) << c.name;
    // Compared without tolerance, since an eased action reaches its exact target only if the curve
    // returns exactly 1.
    EXPECT_EQ(c.curve(1.0f), 1.0f) << c.name;
    EXPECT_NEAR(c.curve(c.at), c.expected, 1e-4f) << c.name;
}

namespace easing = engine::easing;
// The table stores functions of one argument, so curves with a second parameter get a wrapper that
// fixes it.
float elasticOut(float t) {
    return easing::elasticOut(t, 0.3f);
}
float elasticIn(float t) {
    return easing::elasticIn(t, 0.3f);
}
float elasticInOut(float t) {
    return easing::elasticInOut(t, 0.3f);
}
float powerIn3(float t) {
    return easing::powerIn(t, 3.0f);
}

// The inputs are chosen for simple results: exponentialIn at 0.5 is 2^-5 = 0.03125, and bounceOut
// first touches 1 at 1 / 2.75. elasticOut crosses 1 at 0.3 / 4 = 0.075, and elasticIn mirrors it
// with 0 at 0.925. The names become part of the test names, so they must be unique and contain no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Engine, EasingCurves,
    testing::Values(EaseCase{"sineIn", easing::sineIn, 0.5f, 0.29289322f},
                    EaseCase{"sineOut", easing::sineOut, 0.5f, 0.70710678f},
                    EaseCase{"sineInOut", easing::sineInOut, 0.25f, 0.14644661f},
                    EaseCase{"quadIn", easing::quadIn, 0.5f, 0.25f},
                    EaseCase{"quadOut", easing::quadOut, 0.5f, 0.75f},
                    EaseCase{"quadInOut", easing::quadInOut, 0.75f, 0.875f},
                    EaseCase{"cubicIn", easing::cubicIn, 0.5f, 0.125f},
                    EaseCase{"cubicOut", easing::cubicOut, 0.5f, 0.875f},
                    EaseCase{"cubicInOut", easing::cubicInOut, 0.25f, 0.0625f},
                    EaseCase{"exponentialIn", easing::exponentialIn, 0.5f, 0.03125f},
                    EaseCase{"exponentialOut", easing::exponentialOut, 0.5f, 0.96875f},
                    EaseCase{"exponentialInOut", easing::exponentialInOut, 0.5f, 0.5f},
                    EaseCase{"backIn", easing::backIn, 0.5f, -0.0876975f},
                    EaseCase{"backOut", easing::backOut, 0.5f, 1.0876975f},
                    EaseCase{"backInOut", easing::backInOut, 0.5f, 0.5f},
                    EaseCase{"bounceOut", easing::bounceOut, 1.0f / 2.75f, 1.0f},
                    EaseCase{"bounceIn", easing::bounceIn, 1.0f - 1.0f / 2.75f, 0.0f},
                    EaseCase{"bounceInOut", easing::bounceInOut, 0.5f, 0.5f},
                    EaseCase{"elasticOut", elasticOut, 0.075f, 1.0f},
                    EaseCase{"elasticIn", elasticIn, 0.925f, 0.0f},
                    EaseCase{"elasticInOut", elasticInOut, 0.5f, 0.5f},
                    EaseCase{"powerIn3", powerIn3, 0.5f, 0.125f}),
    [](const testing::TestParamInfo<EaseCase>& info) { return std::string(info.param.name); });

TEST_F(ActionsTest, StopByTagStopsOnlyThatAction) {
    auto fade = engine::FadeOut::create(1.0f);
    fade->setTag(7);
    auto move = engine::MoveBy::create(1.0f, Vec2(100, 0));
    move->setTag(8);
    node->runAction(fade);
    node->runAction(move);
    // The same pointer comes back: the node runs the object it was given, not a copy.
    EXPECT_EQ(node->getActionByTag(7), fade.get());
    // Stopped before any step, the fade leaves the opacity untouched, while the move goes on to
    // its end.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    director.step(1.0f);
    EXPECT_EQ(node->getOpacity(), 255);
    expectPosition(*node, 100, 0);
}

TEST_F(ActionsTest, StopAllActionsByTagAndStopAll) {
    for (int i = 0; i < 3; ++i) {
        auto delay = engine::DelayTime::create(1.0f);
        // Tags are 4, 4 and 5, so stopping tag 4 has to remove two actions and leave one.
        delay->setTag(i == 2 ? 5 : 4);
        node->runAction(delay);
    }
    node->stopAllActionsByTag(4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, AnActionRunningElsewhereIsNotStartedTwice) {
    auto move = engine::MoveBy::create(1.0f, Vec2(10, 0));
    auto other = engine::Node::create();
    scene->addChild(other);
    node->runAction(move);
    // An action holds the state of one run on one target, so a second node is refused while it
    // runs. To animate both, give the other node a clone.
    other->runAction(move);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(move->getTarget(), node.get());
}

TEST_F(ActionsTest, RunningActionKeepsItsTargetAliveUntilItEnds) {
    int destroyed = 0;
    auto counted = engine::makeRef<CountedNode>(&destroyed);
    // Goes to the manager directly because this node never joins a scene; through runAction the
    // action would wait, as the next test but one shows.
    director.getActionManager().addAction(engine::DelayTime::create(0.5f), counted.get(), false);
    counted.reset();  // the action is now the only owner
    director.step(0.25f);
    EXPECT_EQ(destroyed, 0);
    // The delay ends here, and with it the last reference to the node.
    director.step(0.25f);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ActionsTest, ActionsOfANodeOffScreenWaitUntilItEnters) {
    auto detached = engine::Node::create();
    detached->runAction(engine::MoveBy::create(1.0f, Vec2(100, 0)));
    // Time spent waiting is not made up later: after entering the scene, the node has moved by 0.5
    // of the duration and not by the full 1.0.
    director.step(0.5f);
    expectPosition(*detached, 0, 0);
    scene->addChild(detached);
    director.step(0.5f);
    expectPosition(*detached, 50, 0);
}

TEST_F(ActionsTest, RemovalWithCleanupStopsActionsAndWithoutCleanupOnlyPausesThem) {
    node->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 360.0f)));
    // Without cleanup the action stays attached but stands still, and adding the node to the scene
    // again resumes it: 0.25 * 360 = 90.
    node->removeFromParentAndCleanup(false);
    director.step(0.25f);
    EXPECT_FLOAT_EQ(node->getRotation(), 0.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    scene->addChild(node);
    director.step(0.25f);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.0f);
    node->removeFromParentAndCleanup(true);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The callback stops the sequence that is calling it. The sequence must notice this before its
// next part, in the same step and in the one after.
TEST_F(ActionsTest, CallbackStoppingItsOwnSequenceEndsItThere) {
    std::string log;
    node->runAction(engine::Sequence::create(engine::CallFunc::create([&] {
                                                 log += "a";
                                                 node->stopAllActions();
                                             }),
                                             engine::CallFunc::create([&] { log += "b"; })));
    director.step(0.1f);
    director.step(0.1f);
    EXPECT_EQ(log, "a");
}

TEST_F(ActionsTest, CallbackRemovingItsNodeWithCleanupIsSafe) {
    int destroyed = 0;
    auto counted = engine::makeRef<CountedNode>(&destroyed);
    scene->addChild(counted);
    std::string log;
    counted->runAction(engine::Sequence::create(engine::MoveBy::create(0.1f, Vec2(5, 0)),
                                                engine::RemoveSelf::create(),
                                                engine::CallFunc::create([&] { log += "after"; })));
    counted.reset();  // the scene and the action own it now
    // The move ends, RemoveSelf takes the node out and the last references go, all within this
    // step. The sequence therefore has to cope with losing its own target while it is still being
    // stepped.
    director.step(0.1f);
    EXPECT_EQ(log, "");  // cleanup stopped the rest of the sequence
    EXPECT_EQ(destroyed, 1);
    // The remaining child is the fixture's node.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(ActionsTest, InstantCallRunAfterARepeatForeverComesOneFrameLaterWhileItKeepsTurning) {
    bool handedOver = false;
    node->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.5f, 10.0f)));
    node->runAction(engine::CallFunc::create([&] { handedOver = true; }));
    EXPECT_FALSE(handedOver);
    // Actions on one node run side by side, so the endless rotation does not hold up the call,
    // which still needs a frame to run in.
    director.step(1.0f / 60.0f);
    EXPECT_TRUE(handedOver);
    director.step(1.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, ActionStartedFromACallbackTakesItsFirstStepNextFrame) {
    node->runAction(engine::CallFunc::create(
        [&] { node->runAction(engine::MoveBy::create(1.0f, Vec2(100, 0))); }));
    // The callback runs during this step. Had the new move received the same 0.5, the node would
    // already be at 50.
    director.step(0.5f);
    expectPosition(*node, 0, 0);
    director.step(0.5f);
    expectPosition(*node, 50, 0);
}

// The pulse shrinks to half and returns to 1.0, twice, so it lasts 2 * (0.25 + 0.25) = 1.0. The
// copy must take over that description but none of the progress made on the first node.
TEST_F(ActionsTest, CloneRunsTheSameAnimationIndependentlyOnAnotherNode) {
    int calls = 0;
    auto pulse = engine::Repeat::create(
        engine::Sequence::create(engine::EaseSineOut::create(engine::ScaleBy::create(0.25f, 0.5f)),
                                 engine::ScaleTo::create(0.25f, 1.0f),
                                 engine::CallFunc::create([&] { ++calls; })),
        2);
    auto other = engine::Node::create();
    scene->addChild(other);
    other->setScale(2.0f);
    node->runAction(pulse);
    director.step(0.25f);
    auto copy = engine::cloneAction(*pulse);  // taken mid-run: starts fresh
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->isRunning());
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.0f);
    other->runAction(copy);
    director.step(0.25f);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(other->getScale(), 1.0f);  // half of its own 2.0: the factor, not the end
    // The first node has now run for 1.25 and the other for 1.0, so both are through their two
    // rounds. The total of 4 also shows that the cloned CallFunc updates the same counter.
    steps(3, 0.25f);
    EXPECT_EQ(calls, 4);
    EXPECT_FLOAT_EQ(other->getScale(), 1.0f);
}

// The sequence belongs to `node` and keeps its timing, while its effects go to `panel`; `node`
// itself must not move.
TEST_F(ActionsTest, TargetedActionMovesAnotherNodeAsAStepOfThisOnesSequence) {
    auto panel = engine::Node::create();
    scene->addChild(panel);
    std::string log;
    node->runAction(engine::Sequence::create(
        engine::TargetedAction::create(panel, engine::MoveTo::create(0.5f, Vec2(0, 100))),
        engine::TargetedAction::create(panel, engine::Hide::create()),
        engine::CallFunc::create([&] { log += "done"; })));
    director.step(0.25f);
    expectPosition(*panel, 0, 50);
    expectPosition(*node, 0, 0);
    // The move ends here, and Hide and the callback follow in the same step, as they need no time.
    director.step(0.25f);
    expectPosition(*panel, 0, 100);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(log, "done");
    EXPECT_EQ(engine::TargetedAction::create(nullptr, engine::Show::create()), nullptr);
}

// Each channel is blended separately: halfway from 255 to 55 is 155, from 255 to 155 is 205, and
// blue stays at 255.
TEST_F(ActionsTest, TintToBlendsTheColour) {
    node->setColor(engine::Color3B{255, 255, 255});
    node->runAction(engine::TintTo::create(1.0f, engine::Color3B{55, 155, 255}));
    director.step(0.5f);
    EXPECT_EQ(node->getColor(), (engine::Color3B{155, 205, 255}));
    director.step(0.5f);
    EXPECT_EQ(node->getColor(), (engine::Color3B{55, 155, 255}));
}

// With a duration of zero, progress cannot be worked out by dividing by it, so each case must
// count as finished at once. Three repeats and the callback after the empty delay give 3 + 10 =
// 13; repeating the delay zero times must not wait.
TEST_F(ActionsTest, ActionsThatTakeNoTimeFinishInTheFirstStep) {
    int calls = 0;
    node->runAction(engine::MoveTo::create(0.0f, Vec2(7, 8)));
    node->runAction(engine::Repeat::create(engine::CallFunc::create([&] { ++calls; }), 3));
    node->runAction(engine::Repeat::create(engine::DelayTime::create(1.0f), 0));
    node->runAction(engine::Sequence::create(engine::DelayTime::create(0.0f),
                                             engine::CallFunc::create([&] { calls += 10; })));
    director.step(0.0f);
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
    EXPECT_EQ(calls, 13);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, PausedNodeKeepsItsActionsWhereTheyAre) {
    node->runAction(engine::MoveBy::create(1.0f, Vec2(100, 0)));
    director.step(0.25f);
    node->pause();
    // This half second must not count: the node stands at 25 and reaches 50 only with the next
    // 0.25 after resume.
    director.step(0.5f);
    expectPosition(*node, 25, 0);
    node->resume();
    director.step(0.25f);
    expectPosition(*node, 50, 0);
}

}  // namespace
