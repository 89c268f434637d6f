#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/bridge/HostCallbackChannel.h"
#include "engine/bridge/HostMessage.h"
#include "engine/bridge/IHostApplication.h"
#include "engine/threading/MainThreadQueue.h"
#include "engine/value/Value.h"

namespace engine {

class Node;

// All traffic between the game and its host application. Messages go out at once on the
// main thread; the host's answers come back as named callbacks, queued onto the main thread
// whatever thread the host answers from, and run on the next drain of that queue.
//
// getInstance() is the bridge in charge: the composition root makes one (with the Director's
// main-thread queue) and it is in charge from its construction to its destruction; a bridge
// made while another is in charge (a test's) takes over until it goes.
class HostBridge {
public:
    // `target` is the node given at registration (may be null); `parameters` is what the host
    // sent, normally a map.
    using Callback = std::function<void(Node* target, const Value& parameters)>;

    // The bridge in charge; null when none was made.
    static HostBridge* getInstance();

    // `mainThread` must outlive the bridge; once the bridge is destroyed no host thread posts
    // to it any more.
    explicit HostBridge(MainThreadQueue& mainThread);
    ~HostBridge();
    HostBridge(const HostBridge&) = delete;
    HostBridge& operator=(const HostBridge&) = delete;

    // Without a host, messages are dropped with a log line and queries answer empty.
    void setHost(std::shared_ptr<IHostApplication> host);
    IHostApplication* getHost() const { return m_host.get(); }
    // What a host keeps to call the game's callbacks.
    HostCallbackChannel getCallbackChannel() const;

    // Sends `methodName` to the host receiver `receiver`. `parameters` is a map or null (no
    // parameters); the receiver is added to it as "ndkIdentifier". Dropped with a log line when
    // the method name is empty or the parameters are neither a map nor null.
    void sendMessage(const std::string& methodName, const Value& parameters,
                     const std::string& receiver);

    // Appends a registration; registrations are never merged, so registering twice means being
    // called twice. The callback must stay valid as long as the registration (see
    // removeCallbackGroup).
    void addCallback(const std::string& group, const std::string& name, Callback callback,
                     Node* target = nullptr);
    // For objects that go away before the process ends: their registrations stop at once, even
    // in the middle of a delivery.
    void removeCallbackGroup(const std::string& group);
    std::size_t getCallbackCount(const std::string& name) const;

    // Main thread: runs every registration of `name`, in registration order. Registrations
    // added while this runs take part from the next call. Returns how many ran.
    std::size_t invokeCallback(const std::string& name, const Value& parameters);

    // Direct calls into the host's platform interface.
    bool startHostModule(const std::string& classPath, const std::string& methodName,
                         bool isStatic);
    HostDeviceInformation getDeviceInformation();
    std::optional<std::string> getBuildSetting(const std::string& key);

private:
    std::shared_ptr<HostBridgeState> m_state;
    std::shared_ptr<IHostApplication> m_host;
    HostBridge* m_previousInCharge = nullptr;
};

}  // namespace engine
