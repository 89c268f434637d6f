#pragma once

#include <memory>
#include <string>

#include "engine/value/Value.h"

namespace engine {

struct HostBridgeState;

// The host's way back into the game: calls a named bridge callback. Safe to copy and to call
// from any thread; the callbacks run later on the game's main thread, each call exactly once.
// Calls made after the bridge is gone are dropped.
class HostCallbackChannel {
public:
    HostCallbackChannel() = default;
    explicit HostCallbackChannel(std::weak_ptr<HostBridgeState> state)
        : m_state(std::move(state)) {}

    // Returns false when no bridge is listening any more.
    bool call(const std::string& callbackName, Value parameters) const;

private:
    std::weak_ptr<HostBridgeState> m_state;
};

}  // namespace engine
