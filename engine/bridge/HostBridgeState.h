#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/bridge/HostBridge.h"

namespace engine {

// The part of the bridge that host answers refer to. Registrations are only touched on the
// main thread; host threads only post to `mainThread`, under `openMutex`, so that once the
// bridge is closed no thread can post to a queue that may be going away.
struct HostBridgeState {
    struct Registration {
        std::string group;
        std::string name;
        HostBridge::Callback callback;
        Node* target = nullptr;
        bool active = true;
    };

    explicit HostBridgeState(MainThreadQueue& queue) : mainThread(queue) {}

    MainThreadQueue& mainThread;
    std::mutex openMutex;
    bool open = true;
    std::vector<std::shared_ptr<Registration>> registrations;

    // Runs every active registration of `name` that existed when the call began, in order.
    std::size_t invoke(const std::string& name, const Value& parameters);
};

}  // namespace engine
