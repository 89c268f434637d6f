#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/bridge/HostBridge.h"

namespace engine {

// The part of the bridge that host answers refer to; only ever touched on the main thread,
// except `mainThread`, whose queue is itself thread-safe.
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
    std::vector<std::shared_ptr<Registration>> registrations;

    // Runs every active registration of `name` that existed when the call began, in order.
    std::size_t invoke(const std::string& name, const Value& parameters);
};

}  // namespace engine
