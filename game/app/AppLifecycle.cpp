/*
 * Turns the director's background and foreground notices into custom events, and answers two of
 * those events itself. The delegate methods change the state, stop or start the frame loop and
 * post the events; the listeners registered in the constructor then pause or resume sounds and
 * save. The background flag pairs the notices, so a repeated one has no effect.
 */
#include "game/app/AppLifecycle.h"

#include <utility>

#include "engine/scene/Director.h"
#include "game/events/CustomEvents.h"
#include "game/sound/SoundsHandler.h"

namespace {

constexpr int kListenerPriority = 1;

}  // namespace

AppLifecycle::AppLifecycle(engine::Director& director, std::function<void()> saveState,
                           std::ostream* notes)
    : m_director(director), m_saveState(std::move(saveState)), m_notes(notes) {
    engine::EventDispatcher& events = m_director.getEventDispatcher();
    m_backgroundListener = events.addCustomEventListener(
        events::APP_COMES_BACKGROUND, [this](engine::EventCustom&) { onAppComesBackground(); },
        kListenerPriority);
    m_foregroundListener = events.addCustomEventListener(
        events::APP_COMES_FOREGROUND, [this](engine::EventCustom&) { onAppComesForeground(); },
        kListenerPriority);
    // Installed last, so that the listeners are already in place when the first notice arrives.
    m_director.setApplicationDelegate(this);
}

AppLifecycle::~AppLifecycle() {
    // Detached first, so no new notice reaches an object being destroyed. The listeners captured
    // `this` and have to go as well.
    m_director.setApplicationDelegate(nullptr);
    engine::EventDispatcher& events = m_director.getEventDispatcher();
    events.removeEventListener(m_backgroundListener);
    events.removeEventListener(m_foregroundListener);
}

void AppLifecycle::applicationDidEnterBackground() {
    // A second notice (hidden, then minimised) is the same absence.
    if (m_inBackground) {
        return;
    }
    // Set before any event is posted, so a listener that triggers a second notice ends at the
    // check above.
    m_inBackground = true;
    m_isFreshLaunch = false;
    m_director.stopAnimation();
    engine::EventDispatcher& events = m_director.getEventDispatcher();
    events.dispatchCustomEvent(events::ADS_LIMIT_SESSION_ENDED);
    events.dispatchCustomEvent(events::LOCAL_NOTIFICATION_REGISTER);
    events.dispatchCustomEvent(events::APP_COMES_BACKGROUND);
}

void AppLifecycle::applicationWillEnterForeground() {
    // A foreground notice with no background before it, such as one during startup, posts nothing.
    if (!m_inBackground) {
        return;
    }
    m_inBackground = false;
    m_director.startAnimation();
    engine::EventDispatcher& events = m_director.getEventDispatcher();
    events.dispatchCustomEvent(events::LOCAL_NOTIFICATION_CANCEL);
    events.dispatchCustomEvent(events::APP_COMES_FOREGROUND);
}

void AppLifecycle::onAppComesBackground() {
    SoundsHandler::getInstance().pauseAll();
    // An empty function is allowed and means there is nothing to save.
    if (m_saveState) {
        m_saveState();
    }
    if (m_notes) {
        *m_notes << "slots: in the background, sounds paused, state written" << std::endl;
    }
}

void AppLifecycle::onAppComesForeground() {
    SoundsHandler::getInstance().resumeAll();
    if (m_notes) {
        *m_notes << "slots: back in the foreground" << std::endl;
    }
}
