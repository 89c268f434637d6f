#pragma once

namespace engine {

// The game's side of the application lifecycle; the host calls it through the Director.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // After the engine is ready; false aborts the launch.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine
