#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "engine/bridge/HostCallbackChannel.h"
#include "host/HostSettings.h"

namespace host {

// What every desktop host service may use: the way back into the game, the build settings,
// the writable directory and the host's log. Owned by the DesktopHost, which outlives its
// services.
struct HostContext {
    engine::HostCallbackChannel game;
    const HostSettings* settings = nullptr;
    std::filesystem::path writableDirectory;
    std::function<void(const std::string&)> log;
};

}  // namespace host
