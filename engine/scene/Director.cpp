/*
 * Keeps the scene stack and the scheduler, action, event and main-thread services, and advances
 * them one frame at a time. A scene change asked for during a frame waits in a single slot; step()
 * applies it, then runs the posted work, the timers, the actions and the audio. Frame size,
 * requested design size and policy are turned into per-axis scales, which touches pass through on
 * their way to the event dispatcher. The first scene enters at once and starts the loop, without
 * which step() does nothing but honour end().
 */
#include "engine/scene/Director.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions/ActionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/ApplicationDelegate.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/threading/MainThreadQueue.h"

namespace engine {
namespace {

// The director in charge; a hand-made one replaces it for its lifetime.
Director* s_inCharge = nullptr;

void logDirector(const char* message) {
    std::fprintf(stderr, "[director] %s\n", message);
}

}  // namespace

// One scene change waiting for the next step. The scene is null for Pop; for the other kinds the
// reference keeps the new scene alive while it waits.
struct Director::PendingChange {
    enum class Kind { Replace, Push, Pop };
    Kind kind;
    RefPtr<Scene> scene;
};

Director* Director::getInstance() {
    if (s_inCharge == nullptr) {
        // Lives for the whole process: nodes anywhere may still point at its services.
        static Director* processWide = new Director();
        return processWide;
    }
    return s_inCharge;
}

// The queue comes before the scheduler, which is built on a reference to it. Directors nest: each
// remembers the one it displaced as a raw pointer, so they must be destroyed in the reverse order
// of their making.
Director::Director()
    : m_mainThreadQueue(std::make_unique<MainThreadQueue>()),
      m_eventDispatcher(std::make_unique<EventDispatcher>()),
      m_scheduler(std::make_unique<Scheduler>(*m_mainThreadQueue)),
      m_actionManager(std::make_unique<ActionManager>()),
      m_previousInCharge(s_inCharge) {
    s_inCharge = this;
    updateViewport();
}

Director::~Director() {
    // Still in charge while the scenes go, so their destructors find these services.
    releaseAllScenes();
    // Callbacks and actions may own nodes; they go while every service is still alive.
    m_actionManager->removeAllActions();
    m_scheduler->unscheduleAll();
    m_eventDispatcher->removeAllEventListeners();
    m_mainThreadQueue->drain();
    if (s_inCharge == this) {
        s_inCharge = m_previousInCharge;
    }
}

// Empties the stack from the top down. Each scene is popped before its handlers run, and the local
// reference keeps it alive until its cleanup is over. Scenes covered by a push have already
// exited, so they get only the cleanup.
void Director::releaseAllScenes() {
    m_pending.reset();
    while (!m_sceneStack.empty()) {
        RefPtr<Scene> scene = m_sceneStack.back();
        m_sceneStack.pop_back();
        if (scene->isRunning()) {
            scene->onExit();
        }
        scene->cleanup();
    }
}

// --- scenes ------------------------------------------------------------------------------

Scene* Director::getRunningScene() const {
    return m_sceneStack.empty() ? nullptr : m_sceneStack.back().get();
}

void Director::runWithScene(const RefPtr<Scene>& scene) {
    if (!scene) {
        logDirector("runWithScene with a null scene ignored");
        return;
    }
    if (!m_sceneStack.empty()) {
        replaceScene(scene);
        return;
    }
    m_sceneStack.push_back(scene);
    scene->onEnter();
    startAnimation();
}

// There is one slot for a waiting change, so a later replace, push or pop made before the next
// step takes the place of the earlier one.
void Director::replaceScene(const RefPtr<Scene>& scene) {
    if (!scene) {
        logDirector("replaceScene with a null scene ignored");
        return;
    }
    if (m_sceneStack.empty() && !m_pending) {
        runWithScene(scene);
        return;
    }
    m_pending = std::make_unique<PendingChange>(PendingChange{PendingChange::Kind::Replace, scene});
}

void Director::pushScene(const RefPtr<Scene>& scene) {
    if (!scene) {
        logDirector("pushScene with a null scene ignored");
        return;
    }
    if (m_sceneStack.empty() && !m_pending) {
        runWithScene(scene);
        return;
    }
    m_pending = std::make_unique<PendingChange>(PendingChange{PendingChange::Kind::Push, scene});
}

void Director::popScene() {
    // Counts the scenes on the stack now: with one scene running, a push still waiting does not
    // make a pop possible.
    if (m_sceneStack.size() < 2) {
        logDirector("popScene with no scene below the running one ignored");
        return;
    }
    m_pending = std::make_unique<PendingChange>(PendingChange{PendingChange::Kind::Pop, nullptr});
}

std::size_t Director::getSceneCount() const {
    return m_sceneStack.size();
}

bool Director::hasPendingSceneChange() const {
    return m_pending != nullptr;
}

void Director::applyPendingSceneChange() {
    if (!m_pending) {
        return;
    }
    // Taken out of the slot before any handler runs, so a change requested by the outgoing scene's
    // onExit or the incoming scene's onEnter waits for the next step instead of being lost.
    const std::unique_ptr<PendingChange> change = std::move(m_pending);
    RefPtr<Scene> outgoing = m_sceneStack.empty() ? nullptr : m_sceneStack.back();
    if (outgoing && outgoing->isRunning()) {
        outgoing->onExit();
    }
    switch (change->kind) {
        case PendingChange::Kind::Replace:
            if (outgoing) {
                m_sceneStack.pop_back();
                outgoing->cleanup();
            }
            m_sceneStack.push_back(change->scene);
            break;
        case PendingChange::Kind::Push:
            m_sceneStack.push_back(change->scene);
            break;
        // popScene lets this through only with two scenes or more, so outgoing is set and a scene
        // remains to re-enter.
        case PendingChange::Kind::Pop:
            m_sceneStack.pop_back();
            outgoing->cleanup();
            break;
    }
    if (Scene* incoming = getRunningScene(); incoming != nullptr && !incoming->isRunning()) {
        incoming->onEnter();
    }
}

// --- view --------------------------------------------------------------------------------

void Director::setFrameSize(const Size& frameSize) {
    if (frameSize.width <= 0.0f || frameSize.height <= 0.0f) {
        std::fprintf(stderr, "[director] frame size %gx%g ignored: both sides must be positive\n",
                     frameSize.width, frameSize.height);
        return;
    }
    m_frameSize = frameSize;
    updateViewport();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.0f || height <= 0.0f) {
        std::fprintf(stderr,
                     "[director] design resolution %gx%g ignored: both sides must be positive\n",
                     width, height);
        return;
    }
    // Kept apart from m_designSize, which the policy may change, so each new frame size is fitted
    // from the original request.
    m_requestedDesignSize = Size(width, height);
    m_policy = policy;
    updateViewport();
}

// With a 2048x1152 design, a 1024x768 frame gives scales of 0.5 and 0.667: ShowAll takes 0.5 and
// leaves bars of 96 pixels above and below, NoBorder takes 0.667 and cuts the sides. FixedHeight
// on a 2436x1125 frame has a scale of 0.977 and a width of 2494.46 units, rounded up to 2495 so
// that the design reaches the frame's edge.
void Director::updateViewport() {
    const Size& frame = m_frameSize;
    Size design = m_requestedDesignSize;
    float scaleX = frame.width / design.width;
    float scaleY = frame.height / design.height;
    // A hair of slack so that 2048.00002 design units do not round up to a 2049-wide design.
    auto widen = [](float units) { return std::ceil(units - 1e-3f); };
    switch (m_policy) {
        case ResolutionPolicy::ExactFit:
            break;
        case ResolutionPolicy::NoBorder:
            scaleX = scaleY = std::max(scaleX, scaleY);
            break;
        case ResolutionPolicy::ShowAll:
            scaleX = scaleY = std::min(scaleX, scaleY);
            break;
        case ResolutionPolicy::FixedHeight:
            scaleX = scaleY;
            design.width = widen(frame.width / scaleX);
            break;
        case ResolutionPolicy::FixedWidth:
            scaleY = scaleX;
            design.height = widen(frame.height / scaleY);
            break;
    }
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    m_designSize = design;
}

Size Director::getVisibleSize() const {
    if (m_policy == ResolutionPolicy::NoBorder) {
        return {m_frameSize.width / m_scaleX, m_frameSize.height / m_scaleY};
    }
    return m_designSize;
}

// NoBorder pushes the overflow off screen evenly on both sides: a 2048x1152 design on a 1024x768
// frame shows 1536x1152 units starting at (256, 0).
Vec2 Director::getVisibleOrigin() const {
    if (m_policy == ResolutionPolicy::NoBorder) {
        const Size visible = getVisibleSize();
        return {(m_designSize.width - visible.width) * 0.5f,
                (m_designSize.height - visible.height) * 0.5f};
    }
    return {};
}

// Flips y, takes off the bar and divides by the scale. For ShowAll with a 2048x1152 design on a
// 1024x768 frame, the point (512, 96) is 672 from the bottom, less the bar of 96 is 576, and at
// scale 0.5 gives (1024, 1152), the middle of the design's top edge. Points on a bar land outside
// the design.
Vec2 Director::convertFramePointToDesign(const Vec2& framePoint) const {
    // The design area is centred in the frame (bars or overflow split evenly).
    const float viewportX = (m_frameSize.width - m_designSize.width * m_scaleX) * 0.5f;
    const float viewportY = (m_frameSize.height - m_designSize.height * m_scaleY) * 0.5f;
    const float fromBottom = m_frameSize.height - framePoint.y;
    return {(framePoint.x - viewportX) / m_scaleX, (fromBottom - viewportY) / m_scaleY};
}

void Director::setContentScaleFactor(float scale) {
    // Written as a negation so that NaN is refused too.
    if (!(scale > 0.0f)) {
        std::fprintf(stderr, "[director] content scale factor %g ignored: must be positive\n",
                     scale);
        return;
    }
    m_contentScaleFactor = scale;
}

// --- frame loop --------------------------------------------------------------------------

void Director::setAnimationInterval(double seconds) {
    if (!(seconds > 0.0)) {
        std::fprintf(stderr, "[director] animation interval %g ignored: must be positive\n",
                     seconds);
        return;
    }
    m_animationInterval = seconds;
}

bool Director::step(float dt) {
    // Tested before the animation flag, so that end() releases the scenes even when the loop is
    // stopped.
    if (m_endRequested) {
        releaseAllScenes();
        return false;
    }
    if (!m_animating) {
        return false;
    }
    if (!(dt >= 0.0f) || !std::isfinite(dt)) {
        dt = 0.0f;  // a broken clock must not throw every timer and action off
    }
    // The scene changes before the other work, so the timers and actions of this frame already see
    // the new scene.
    applyPendingSceneChange();
    m_mainThreadQueue->drain();
    m_scheduler->update(dt);
    m_actionManager->update(dt);
    // Finished sounds are reported from the frame, on the main thread.
    AudioEngine::getInstance().advance(dt);
    ++m_totalFrames;
    return true;
}

// Only raises a flag, so a scene may call it from its own handler without being released during
// that call.
void Director::end() {
    m_endRequested = true;
}

// --- lifecycle ---------------------------------------------------------------------------

bool Director::applicationDidFinishLaunching() {
    if (m_delegate == nullptr) {
        logDirector("launch without an application delegate");
        return false;
    }
    return m_delegate->applicationDidFinishLaunching();
}

void Director::applicationDidEnterBackground() {
    if (m_delegate != nullptr) {
        m_delegate->applicationDidEnterBackground();
    }
}

void Director::applicationWillEnterForeground() {
    if (m_delegate != nullptr) {
        m_delegate->applicationWillEnterForeground();
    }
}

// --- input -------------------------------------------------------------------------------

void Director::handleTouchBegan(int touchId, const Vec2& framePoint) {
    // Each touch event is converted with the viewport of that moment, so a resize in mid-touch
    // changes the mapping for the events that follow.
    m_eventDispatcher->dispatchTouchBegan(touchId, convertFramePointToDesign(framePoint));
}

void Director::handleTouchMoved(int touchId, const Vec2& framePoint) {
    m_eventDispatcher->dispatchTouchMoved(touchId, convertFramePointToDesign(framePoint));
}

void Director::handleTouchEnded(int touchId, const Vec2& framePoint) {
    m_eventDispatcher->dispatchTouchEnded(touchId, convertFramePointToDesign(framePoint));
}

void Director::handleTouchCancelled(int touchId, const Vec2& framePoint) {
    m_eventDispatcher->dispatchTouchCancelled(touchId, convertFramePointToDesign(framePoint));
}

void Director::handleKeyPressed(KeyCode key) {
    m_eventDispatcher->dispatchKeyboardEvent(key, true);
}

void Director::handleKeyReleased(KeyCode key) {
    m_eventDispatcher->dispatchKeyboardEvent(key, false);
}

}  // namespace engine
