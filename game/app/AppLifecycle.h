#pragma once

#include <functional>
#include <ostream>

#include "engine/events/EventDispatcher.h"
#include "engine/scene/ApplicationDelegate.h"

namespace engine {
class Director;
}

// The game's side of the application going to the background and coming back (a minimised or
// hidden window, or the host's own notice; the platform view calls the director, which calls
// this delegate).
//
// Background: the frame loop stops (the scheduler, actions and every timer hold still), then
// "ADS_LIMIT_SESSION_ENDED", "LOCAL_NOTIFICATION_REGISTER" and "APP_COMES_BACKGROUND" are posted
// in that order; on "APP_COMES_BACKGROUND" every sound pauses and the player's state is written
// at once, since a backgrounded process may be killed without another word.
// Foreground: the frame loop restarts, then "LOCAL_NOTIFICATION_CANCEL" and
// "APP_COMES_FOREGROUND" are posted; on the latter the sounds paused above resume.
//
// `director`, `saveState` and `notes` must outlive the instance; the instance installs itself as
// the director's application delegate and its listeners, and removes both on destruction.
// `notes`, when given, gets one line at each change, for people and scripts that watch.
class AppLifecycle : public engine::ApplicationDelegate {
public:
    AppLifecycle(engine::Director& director, std::function<void()> saveState,
                 std::ostream* notes = nullptr);
    ~AppLifecycle() override;
    AppLifecycle(const AppLifecycle&) = delete;
    AppLifecycle& operator=(const AppLifecycle&) = delete;

    // The application is launched by its owner, not through the director.
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // True until the application first goes to the background.
    bool isFreshLaunch() const { return m_isFreshLaunch; }
    bool isInBackground() const { return m_inBackground; }

private:
    void onAppComesBackground();
    void onAppComesForeground();

    engine::Director& m_director;
    std::function<void()> m_saveState;
    std::ostream* m_notes = nullptr;
    engine::ListenerId m_backgroundListener{};
    engine::ListenerId m_foregroundListener{};
    bool m_isFreshLaunch = true;
    bool m_inBackground = false;
};
