#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/events/KeyCode.h"

namespace engine {

class ActionManager;
class ApplicationDelegate;
class EventDispatcher;
class MainThreadQueue;
class Scene;
class Scheduler;

// How the design resolution maps onto the frame (the window or screen, in pixels).
enum class ResolutionPolicy {
    ExactFit,     // stretch each axis to fill the frame
    NoBorder,     // one scale that fills the frame, cutting off the overflow
    ShowAll,      // one scale that shows all of the design, with bars
    FixedHeight,  // the design height fills the frame height; the width follows the frame
    FixedWidth,   // the design width fills the frame width; the height follows the frame
};

// Runs one scene at a time and drives the frame: each step() runs the work posted to the main
// thread, the scheduler and the actions. Everything is on the main thread.
//
// Director::getInstance() is the director in charge: a Director made by hand (tests, tools) is
// in charge from its construction to its destruction, otherwise a process-wide one is made on
// first use. Nodes bind to the director in charge when they are made, and must not outlive it.
class Director {
public:
    static Director* getInstance();

    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // --- scenes -------------------------------------------------------------------------
    Scene* getRunningScene() const;
    // Starts with the scene at once (it enters the screen now) and starts the frame loop;
    // with a scene already running it acts as replaceScene.
    void runWithScene(const RefPtr<Scene>& scene);
    // Changes take effect at the start of the next step, so a scene is never destroyed while
    // one of its own handlers runs. The scene left behind exits and is cleaned up; a pushed-over
    // scene only exits and re-enters when popped back.
    void replaceScene(const RefPtr<Scene>& scene);
    void pushScene(const RefPtr<Scene>& scene);
    // Popping the last scene is refused with a log line.
    void popScene();
    std::size_t getSceneCount() const;
    bool hasPendingSceneChange() const;

    // --- view ---------------------------------------------------------------------------
    // The frame size in pixels (window or screen). Setting it re-applies the design resolution.
    void setFrameSize(const Size& frameSize);
    const Size& getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size after the policy (the fixed-height policy widens it to the frame).
    const Size& getDesignResolutionSize() const { return m_designSize; }
    ResolutionPolicy getResolutionPolicy() const { return m_policy; }
    Size getWinSize() const { return m_designSize; }
    // The part of the design area that is on screen, in design units.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Design units to pixels per axis.
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Converts a frame point (pixels, y down from the top-left) into design coordinates.
    Vec2 convertFramePointToDesign(const Vec2& framePoint) const;

    // Pixels per design unit of the loaded artwork (1.0 for "HDR", 0.5 for "HD").
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const { return m_contentScaleFactor; }

    // --- frame loop ---------------------------------------------------------------------
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return m_animationInterval; }
    void startAnimation() { m_animating = true; }
    void stopAnimation() { m_animating = false; }
    bool isAnimating() const { return m_animating; }
    // One frame of dt seconds: pending scene change, main-thread work, scheduler, actions.
    // Does nothing and returns false while the frame loop is stopped.
    bool step(float dt);
    std::uint64_t getTotalFrames() const { return m_totalFrames; }
    // Asks the host to end the application: the scenes exit and are released at the next
    // step, and isEndRequested() tells the host's loop to stop.
    void end();
    bool isEndRequested() const { return m_endRequested; }

    // --- application lifecycle (called by the host) -------------------------------------
    void setApplicationDelegate(ApplicationDelegate* delegate) { m_delegate = delegate; }
    // False when there is no delegate or it refused the launch.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // --- input (called by the host) -----------------------------------------------------
    // Frame points, converted to design coordinates before dispatch.
    void handleTouchBegan(int touchId, const Vec2& framePoint);
    void handleTouchMoved(int touchId, const Vec2& framePoint);
    void handleTouchEnded(int touchId, const Vec2& framePoint);
    void handleTouchCancelled(int touchId, const Vec2& framePoint);
    void handleKeyPressed(KeyCode key);
    void handleKeyReleased(KeyCode key);

    // --- services -----------------------------------------------------------------------
    Scheduler& getScheduler() const { return *m_scheduler; }
    ActionManager& getActionManager() const { return *m_actionManager; }
    EventDispatcher& getEventDispatcher() const { return *m_eventDispatcher; }
    MainThreadQueue& getMainThreadQueue() const { return *m_mainThreadQueue; }

private:
    struct PendingChange;

    void applyPendingSceneChange();
    void releaseAllScenes();
    void updateViewport();

    // Declared first so that they are destroyed last, after every node that uses them.
    std::unique_ptr<MainThreadQueue> m_mainThreadQueue;
    std::unique_ptr<EventDispatcher> m_eventDispatcher;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actionManager;

    std::vector<RefPtr<Scene>> m_sceneStack;
    std::unique_ptr<PendingChange> m_pending;

    Size m_frameSize{2048.0f, 1152.0f};
    Size m_requestedDesignSize{2048.0f, 1152.0f};
    Size m_designSize{2048.0f, 1152.0f};
    ResolutionPolicy m_policy = ResolutionPolicy::ShowAll;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_contentScaleFactor = 1.0f;

    double m_animationInterval = 1.0 / 60.0;
    bool m_animating = false;
    bool m_endRequested = false;
    std::uint64_t m_totalFrames = 0;
    ApplicationDelegate* m_delegate = nullptr;
    Director* m_previousInCharge = nullptr;
};

}  // namespace engine
