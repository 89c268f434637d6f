#pragma once

#include <optional>
#include <string>

#include "engine/bridge/HostMessage.h"

namespace engine {

// What a host application (the desktop host, a phone host) implements to serve the game.
// All of these are called on the game's main thread and must return promptly; a host answers
// messages later through the HostCallbackChannel it was given, from any thread.
class IHostApplication {
public:
    virtual ~IHostApplication() = default;

    // A message for one of the host's receivers. Nothing is awaited.
    virtual void receiveMessage(const HostMessage& message) = 0;

    // Starts a host-side module directly (not a bridge message): the static method
    // `methodName` of `classPath`, or that method on an instance. False when the host has no
    // such module or method.
    virtual bool startModule(const std::string& classPath, const std::string& methodName,
                             bool isStatic) = 0;

    virtual HostDeviceInformation getDeviceInformation() = 0;

    // A build setting of the host application by key ("APP_VERSION", backend keys, ...);
    // nothing when the host does not set that key.
    virtual std::optional<std::string> getBuildSetting(const std::string& key) = 0;
};

}  // namespace engine
