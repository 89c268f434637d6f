#pragma once

#include <string>

#include "engine/value/Value.h"

namespace host {

// One service of the desktop host (configuration storage, notifications, store, ...): the
// receiver name the game sends its messages to and, when the game starts it as a host module,
// the module's class path. Every call arrives on the game's main thread.
//
// A new service is one file pair here: derive from this, take the HostContext to answer the
// game (HostContext::game.call(callbackName, parameters)), and add it in createDesktopHost.
class IHostService {
public:
    virtual ~IHostService() = default;

    virtual std::string getReceiverName() const = 0;
    // Empty when the game never starts this service as a module.
    virtual std::string getModuleClassPath() const { return {}; }
    // The game's module start; `methodName` is what the game asked to call ("initialize").
    virtual bool startModule(const std::string& methodName) { return methodName == "initialize"; }

    // Returns false for a method the service does not know (the host logs it).
    virtual bool handleMessage(const std::string& methodName,
                               const engine::ValueMap& parameters) = 0;
};

}  // namespace host
