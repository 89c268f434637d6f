#pragma once

#include <string>

#include "engine/value/Value.h"

namespace engine {

// The parameter under which a message's receiver travels to the host.
inline constexpr const char* HOST_RECEIVER_PARAMETER = "ndkIdentifier";

// One message from the game to a named receiver of the host application. `parameters`
// always holds HOST_RECEIVER_PARAMETER set to `receiver`.
struct HostMessage {
    std::string receiver;
    std::string methodName;
    ValueMap parameters;
};

// What a host can tell about the device; each text is empty when unavailable.
struct HostDeviceInformation {
    std::string manufacturer;
    std::string model;
    std::string uniqueIdentifier;
    std::string osVersion;
};

}  // namespace engine
