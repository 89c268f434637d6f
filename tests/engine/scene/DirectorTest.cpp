/*
 * Drives a Director by hand, one step at a time, and checks what it does with scenes, frame time,
 * view settings and application lifecycle calls. Scene changes are requests that wait for the next
 * step, so the scene tests follow a pattern: make the request, clear the log, step, then compare
 * the recorded order of events. The view tests set a frame size and a design resolution and
 * compare the visible area and converted points with worked values. The fixture's director is the
 * current instance, which is how newly created scenes find their size.
 */
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/scene/ApplicationDelegate.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/threading/MainThreadQueue.h"

namespace {

using engine::Director;
using engine::RefPtr;
using engine::ResolutionPolicy;
using engine::Scene;
using engine::Size;
using engine::Vec2;

// A scene that logs when it enters, exits, is cleaned up and is destroyed.
class LoggingScene : public Scene {
public:
    // The log is held by bare pointer and written to even from the destructor, so it has to
    // outlive the scene.
    LoggingScene(std::vector<std::string>* log, std::string name) : m_log(log) {
        setName(std::move(name));
    }
    void onEnter() override {
        Scene::onEnter();
        m_log->push_back("enter " + getName());
    }
    void onExit() override {
        m_log->push_back("exit " + getName());
        Scene::onExit();
    }
    void cleanup() override {
        m_log->push_back("cleanup " + getName());
        Scene::cleanup();
    }

protected:
    // Being protected, this keeps scenes off the stack: they live behind RefPtr and die when the
    // last reference goes, which is the moment the log captures.
    ~LoggingScene() override { m_log->push_back("destroyed " + getName()); }

private:
    std::vector<std::string>* m_log;
};

class DirectorTest : public testing::Test {
protected:
    RefPtr<LoggingScene> scene(const std::string& name) {
        return engine::makeRef<LoggingScene>(&log, name);
    }
    // Declared before the director so that it is destroyed after it. A scene still held by the
    // director at the end of a test writes its last entries here.
    std::vector<std::string> log;
    Director director;
};

TEST_F(DirectorTest, HandMadeDirectorIsInChargeForItsLifetime) {
    EXPECT_EQ(Director::getInstance(), &director);
    {
        // Directors nest: the newest one becomes the current instance, and its destruction hands
        // the role back to the one before.
        Director inner;
        EXPECT_EQ(Director::getInstance(), &inner);
    }
    EXPECT_EQ(Director::getInstance(), &director);
}

TEST_F(DirectorTest, RunWithSceneEntersAtOnceAndStartsTheFrameLoop) {
    EXPECT_FALSE(director.step(0.1f));  // nothing runs before a scene
    auto first = scene("first");
    director.runWithScene(first);
    // No step has run yet, so the entry shows that the first scene is entered inside runWithScene,
    // unlike later changes, which wait.
    EXPECT_EQ(log, (std::vector<std::string>{"enter first"}));
    EXPECT_EQ(director.getRunningScene(), first.get());
    EXPECT_TRUE(director.isAnimating());
    EXPECT_TRUE(director.step(0.1f));
}

TEST_F(DirectorTest, ReplaceTakesEffectAtTheNextStepAndFreesTheOldScene) {
    director.runWithScene(scene("menu"));
    log.clear();
    director.replaceScene(scene("game"));
    EXPECT_TRUE(log.empty());  // the old scene's handler that asked may still be running
    EXPECT_EQ(director.getRunningScene()->getName(), "menu");
    EXPECT_TRUE(director.hasPendingSceneChange());
    // A step of zero seconds is enough to apply the pending change.
    director.step(0.0f);
    // The old scene has left and been cleaned up before the new one enters, but its memory is
    // released last, after the new scene is in place.
    EXPECT_EQ(log, (std::vector<std::string>{"exit menu", "cleanup menu", "enter game",
                                             "destroyed menu"}));
    EXPECT_EQ(director.getRunningScene()->getName(), "game");
    EXPECT_EQ(director.getSceneCount(), 1u);
}

TEST_F(DirectorTest, SecondReplaceInOneFrameWinsAndTheFirstNeverEnters) {
    director.runWithScene(scene("menu"));
    director.replaceScene(scene("a"));
    // There is one pending change, not a queue, so b takes the place of a.
    director.replaceScene(scene("b"));
    log.clear();
    director.step(0.0f);
    EXPECT_EQ(director.getRunningScene()->getName(), "b");
    EXPECT_EQ(std::count(log.begin(), log.end(), "enter a"), 0);
}

TEST_F(DirectorTest, SceneThatReplacesItselfOnEnteringSwitchesAtTheFollowingStep) {
    // A transient switching scene: on entering it asks for the real one.
    director.runWithScene(scene("game1"));
    auto replacer = scene("replacer");
    replacer->setOnEnterCallback([&] { director.replaceScene(scene("game2")); });
    director.replaceScene(replacer);
    // Gives up the test's own reference. Otherwise the replacer would outlive the second step and
    // "destroyed replacer" would be missing from the log.
    replacer.reset();
    // This step enters the replacer, whose callback asks for game2 in the middle of the switch.
    // That request is kept for the next step instead of being applied in the same one.
    director.step(0.0f);
    EXPECT_EQ(director.getRunningScene()->getName(), "replacer");
    EXPECT_TRUE(director.hasPendingSceneChange());
    log.clear();
    director.step(0.0f);
    EXPECT_EQ(director.getRunningScene()->getName(), "game2");
    EXPECT_EQ(log, (std::vector<std::string>{"exit replacer", "cleanup replacer", "enter game2",
                                             "destroyed replacer"}));
}

TEST_F(DirectorTest, PushKeepsTheSceneBelowAndPopBringsItBack) {
    director.runWithScene(scene("menu"));
    director.pushScene(scene("shop"));
    director.step(0.0f);
    EXPECT_EQ(director.getSceneCount(), 2u);
    // Like the other changes, the pop waits for the step. Clearing the log afterwards removes the
    // entries made while the shop was pushed.
    director.popScene();
    log.clear();
    director.step(0.0f);
    // The menu enters again without having been cleaned up, since it stayed on the stack under the
    // shop.
    EXPECT_EQ(log, (std::vector<std::string>{"exit shop", "cleanup shop", "enter menu",
                                             "destroyed shop"}));
    director.popScene();  // the last scene is never popped
    director.step(0.0f);
    EXPECT_EQ(director.getRunningScene()->getName(), "menu");
}

TEST_F(DirectorTest, NullScenesAreRefused) {
    director.runWithScene(nullptr);
    EXPECT_EQ(director.getRunningScene(), nullptr);
    director.runWithScene(scene("menu"));
    director.replaceScene(nullptr);
    director.pushScene(nullptr);
    // A refused null must not leave a request behind, or the next step would try to switch to
    // nothing.
    EXPECT_FALSE(director.hasPendingSceneChange());
}

TEST_F(DirectorTest, StepRunsMainThreadWorkThenSchedulerThenActions) {
    director.runWithScene(scene("s"));
    std::vector<std::string> order;
    // The timer is registered under this variable's address together with the key; the value is
    // never read.
    int target = 0;
    director.getScheduler().scheduleOnce([&](float) { order.push_back("timer"); }, &target, 0.0f,
                                         "k");
    // Posted after the timer was scheduled, yet it runs first, so the order comes from the phases
    // of a step and not from registration.
    director.getScheduler().performFunctionInMainThread([&] { order.push_back("posted"); });
    director.step(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "timer"}));
    EXPECT_EQ(director.getTotalFrames(), 1u);
}

TEST_F(DirectorTest, StoppedFrameLoopRunsNothingUntilRestarted) {
    director.runWithScene(scene("s"));
    int ticks = 0;
    int target = 0;
    // An interval of 0 makes the callback run on every step, so ticks counts the steps that really
    // ran.
    director.getScheduler().schedule([&](float) { ++ticks; }, &target, 0.0f, "k");
    director.stopAnimation();
    // The false result tells the caller that no frame ran, and the timer gets none of this 0.1
    // second.
    EXPECT_FALSE(director.step(0.1f));
    EXPECT_EQ(ticks, 0);
    director.startAnimation();
    EXPECT_TRUE(director.step(0.1f));
    EXPECT_EQ(ticks, 1);
}

TEST_F(DirectorTest, BrokenFrameTimesCountAsZero) {
    director.runWithScene(scene("s"));
    std::vector<float> dts;
    int target = 0;
    director.getScheduler().schedule([&](float dt) { dts.push_back(dt); }, &target, 0.0f, "k");
    director.step(-1.0f);
    director.step(std::numeric_limits<float>::quiet_NaN());
    // The three bad values still produce a frame each, with a time of 0. A NaN let through would
    // also fail the comparison below, since NaN never equals anything.
    director.step(std::numeric_limits<float>::infinity());
    EXPECT_EQ(dts, (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

TEST_F(DirectorTest, EndReleasesTheScenesAtTheNextStep) {
    director.runWithScene(scene("menu"));
    director.end();
    // end() merely records the request; the scene is released by the step that follows, which
    // returns false.
    EXPECT_TRUE(director.isEndRequested());
    log.clear();
    EXPECT_FALSE(director.step(0.1f));
    EXPECT_EQ(log, (std::vector<std::string>{"exit menu", "cleanup menu", "destroyed menu"}));
    EXPECT_EQ(director.getRunningScene(), nullptr);
}

// One row of the table below: a window size in pixels and a policy, with the visible size and
// origin expected in design units for a 2048 x 1152 design.
struct ResolutionCase {
    Size frame;
    ResolutionPolicy policy;
    Size visible;
    Vec2 origin;
};

class DesignResolution : public testing::TestWithParam<ResolutionCase> {};

TEST_P(DesignResolution, VisibleAreaFollowsThePolicy) {
    const ResolutionCase& c = GetParam();
    Director director;
    director.setFrameSize(c.frame);
    director.setDesignResolutionSize(2048, 1152, c.policy);
    EXPECT_NEAR(director.getVisibleSize().width, c.visible.width, 0.01f);
    EXPECT_NEAR(director.getVisibleSize().height, c.visible.height, 0.01f);
    EXPECT_NEAR(director.getVisibleOrigin().x, c.origin.x, 0.01f);
    EXPECT_NEAR(director.getVisibleOrigin().y, c.origin.y, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, DesignResolution,
    testing::Values(
        // Fixed height: the design height fills the frame, the width follows its aspect.
        ResolutionCase{Size(1280, 720), ResolutionPolicy::FixedHeight, Size(2048, 1152), Vec2()},
        ResolutionCase{Size(1024, 600), ResolutionPolicy::FixedHeight, Size(1967, 1152), Vec2()},
        ResolutionCase{Size(2732, 2048), ResolutionPolicy::FixedHeight, Size(1537, 1152), Vec2()},
        ResolutionCase{Size(480, 288), ResolutionPolicy::FixedHeight, Size(1920, 1152), Vec2()},
        ResolutionCase{Size(1024, 768), ResolutionPolicy::FixedWidth, Size(2048, 1536), Vec2()},
        ResolutionCase{Size(1024, 768), ResolutionPolicy::ShowAll, Size(2048, 1152), Vec2()},
        // No border on a 4:3 frame cuts the sides: 1536 of the 2048 units are visible.
        ResolutionCase{Size(1024, 768), ResolutionPolicy::NoBorder, Size(1536, 1152), Vec2(256, 0)},
        ResolutionCase{Size(1024, 768), ResolutionPolicy::ExactFit, Size(2048, 1152), Vec2()}));

TEST_F(DirectorTest, FramePointsConvertToDesignCoordinatesWithYUp) {
    director.setFrameSize(Size(1024, 600));
    director.setDesignResolutionSize(2048, 1152, ResolutionPolicy::FixedHeight);
    EXPECT_EQ(director.getWinSize(), Size(1967, 1152));
    // Frame points count down from the top, so y = 600 is the bottom edge and becomes 0. The x
    // offset is half of the rounding: (1967 - 1966.08) / 2 = 0.46.
    const Vec2 bottomLeft = director.convertFramePointToDesign(Vec2(0, 600));
    EXPECT_NEAR(bottomLeft.x, 0.46f, 0.01f);  // the rounded-up width spills past each side
    EXPECT_NEAR(bottomLeft.y, 0.0f, 0.01f);
    // The middle of the frame is free of that offset: 1967 / 2 = 983.5.
    const Vec2 topMiddle = director.convertFramePointToDesign(Vec2(512, 0));
    EXPECT_NEAR(topMiddle.x, 983.5f, 0.01f);
    EXPECT_NEAR(topMiddle.y, 1152.0f, 0.01f);
}

TEST_F(DirectorTest, ScenesAreSizedToTheDesignArea) {
    director.setFrameSize(Size(1280, 720));
    director.setDesignResolutionSize(2048, 1152, ResolutionPolicy::FixedHeight);
    // The scene is given no size here; it takes the design size from the current director, so the
    // resolution has to be set before scenes are created.
    EXPECT_EQ(Scene::create()->getContentSize(), Size(2048, 1152));
}

TEST_F(DirectorTest, BadViewSettingsAreIgnored) {
    director.setFrameSize(Size(0, 600));
    // One bad dimension rejects the pair: the height of 100 is not taken either, and the default
    // of 2048 x 1152 stays.
    director.setDesignResolutionSize(-5, 100, ResolutionPolicy::FixedHeight);
    director.setContentScaleFactor(0.0f);
    director.setAnimationInterval(-1.0);
    EXPECT_EQ(director.getFrameSize(), Size(2048, 1152));
    EXPECT_EQ(director.getDesignResolutionSize(), Size(2048, 1152));
    EXPECT_EQ(director.getContentScaleFactor(), 1.0f);
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60.0);
    // A valid value is still accepted after a refused one.
    director.setContentScaleFactor(0.5f);
    EXPECT_EQ(director.getContentScaleFactor(), 0.5f);
}

class RecordingDelegate : public engine::ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override {
        calls.push_back("launch");
        return true;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;
};

TEST_F(DirectorTest, LifecycleCallsReachTheDelegate) {
    EXPECT_FALSE(director.applicationDidFinishLaunching());  // no delegate yet
    RecordingDelegate delegate;
    // The director receives a plain address, so the delegate has to stay alive while lifecycle
    // calls can arrive.
    director.setApplicationDelegate(&delegate);
    // The result is the delegate's own return value; without a delegate the same call gave false.
    EXPECT_TRUE(director.applicationDidFinishLaunching());
    director.applicationDidEnterBackground();
    director.applicationWillEnterForeground();
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"launch", "background", "foreground"}));
}

}  // namespace
