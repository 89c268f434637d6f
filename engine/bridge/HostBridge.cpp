/*
 * Carries messages between the game and the host application around it. Outgoing messages are
 * checked and handed straight to the host object. Incoming callbacks may arrive on another thread
 * through a HostCallbackChannel, which posts them to the main-thread queue; there the shared state
 * runs the registrations with a matching name. Channels and queued tasks hold that state weakly,
 * so they can outlive the bridge without reaching into it.
 */
#include "engine/bridge/HostBridge.h"

#include <algorithm>
#include <cstdio>

#include "engine/bridge/HostBridgeState.h"

namespace engine {
namespace {

void logBridge(const std::string& line) {
    std::fprintf(stderr, "[host bridge] %s\n", line.c_str());
}

}  // namespace

// Runs the matching callbacks in registration order and returns how many ran. It walks a copied
// list because a callback may add or remove registrations; one added during the delivery waits for
// the next.
std::size_t HostBridgeState::invoke(const std::string& name, const Value& parameters) {
    std::vector<std::shared_ptr<Registration>> matching;
    for (const auto& registration : registrations) {
        if (registration->name == name) {
            matching.push_back(registration);
        }
    }
    std::size_t ran = 0;
    for (const auto& registration : matching) {
        // A group removed by an earlier callback of this same delivery must not run.
        if (!registration->active) {
            continue;
        }
        registration->callback(registration->target, parameters);
        ++ran;
    }
    return ran;
}

// True means the callback was queued, not that any registration took it; a missing registration is
// logged later, on delivery.
bool HostCallbackChannel::call(const std::string& callbackName, Value parameters) const {
    const std::shared_ptr<HostBridgeState> state = m_state.lock();
    if (!state) {
        logBridge("callback \"" + callbackName + "\" arrived after the bridge was closed; dropped");
        return false;
    }
    // Held until the post is done, so the bridge cannot finish closing between the check and the
    // use of the queue.
    std::lock_guard<std::mutex> lock(state->openMutex);
    if (!state->open) {
        logBridge("callback \"" + callbackName + "\" arrived after the bridge was closed; dropped");
        return false;
    }
    // A strong reference in the queued task would keep the state alive after the bridge is gone.
    std::weak_ptr<HostBridgeState> weak = state;
    state->mainThread.post([weak, name = callbackName, parameters = std::move(parameters)]() {
        if (const auto live = weak.lock()) {
            if (live->invoke(name, parameters) == 0) {
                logBridge("no registration for host callback \"" + name + "\"");
            }
        }
    });
    return true;
}

namespace {
HostBridge* s_inCharge = nullptr;
}

// The newest bridge takes charge and remembers the one before it, which its destructor puts back.
HostBridge::HostBridge(MainThreadQueue& mainThread)
    : m_state(std::make_shared<HostBridgeState>(mainThread)), m_previousInCharge(s_inCharge) {
    s_inCharge = this;
}

HostBridge::~HostBridge() {
    {
        // Waits for a call() that is in the middle of posting; later ones see the bridge closed.
        // The lock is released before the registrations are cleared.
        std::lock_guard<std::mutex> lock(m_state->openMutex);
        m_state->open = false;
    }
    // A host thread may still hold the state for a moment; the game's callbacks must not be
    // destroyed there.
    m_state->registrations.clear();
    if (s_inCharge == this) {
        s_inCharge = m_previousInCharge;
    }
}

HostBridge* HostBridge::getInstance() {
    return s_inCharge;
}

void HostBridge::setHost(std::shared_ptr<IHostApplication> host) {
    m_host = std::move(host);
}

HostCallbackChannel HostBridge::getCallbackChannel() const {
    return HostCallbackChannel(m_state);
}

// Delivers synchronously on the calling thread. A message without a method name, with parameters
// that are neither null nor a map, or without a host is logged and dropped.
void HostBridge::sendMessage(const std::string& methodName, const Value& parameters,
                             const std::string& receiver) {
    if (methodName.empty()) {
        logBridge("message without a method name for receiver \"" + receiver + "\" dropped");
        return;
    }
    if (!parameters.isNull() && parameters.getType() != Value::Type::Map) {
        logBridge("message \"" + methodName + "\" for receiver \"" + receiver +
                  "\" dropped: parameters must be a map, not " + parameters.describe());
        return;
    }
    if (!m_host) {
        logBridge("no host application: message \"" + methodName + "\" for receiver \"" + receiver +
                  "\" dropped");
        return;
    }
    HostMessage message;
    message.receiver = receiver;
    message.methodName = methodName;
    message.parameters = parameters.asValueMap();
    // Written after the caller's parameters, so it replaces any entry they had under the same key.
    message.parameters[HOST_RECEIVER_PARAMETER] = Value(receiver);
    m_host->receiveMessage(message);
}

// Duplicates are kept: registering the same name twice in a group makes both callbacks run.
void HostBridge::addCallback(const std::string& group, const std::string& name, Callback callback,
                             Node* target) {
    if (!callback) {
        logBridge("empty callback for \"" + name + "\" in group \"" + group + "\" ignored");
        return;
    }
    auto registration = std::make_shared<HostBridgeState::Registration>();
    registration->group = group;
    registration->name = name;
    registration->callback = std::move(callback);
    registration->target = target;
    m_state->registrations.push_back(std::move(registration));
}

void HostBridge::removeCallbackGroup(const std::string& group) {
    auto& registrations = m_state->registrations;
    for (const auto& registration : registrations) {
        if (registration->group == group) {
            // Marking comes before erasing because a delivery in progress holds its own references
            // and checks this flag.
            registration->active = false;
        }
    }
    std::erase_if(registrations, [](const auto& registration) { return !registration->active; });
}

std::size_t HostBridge::getCallbackCount(const std::string& name) const {
    return static_cast<std::size_t>(
        std::count_if(m_state->registrations.begin(), m_state->registrations.end(),
                      [&](const auto& registration) { return registration->name == name; }));
}

// Runs the callbacks immediately on the calling thread, without going through the queue.
std::size_t HostBridge::invokeCallback(const std::string& name, const Value& parameters) {
    return m_state->invoke(name, parameters);
}

// False covers an empty class path and an absent host; otherwise the host's own answer is
// returned.
bool HostBridge::startHostModule(const std::string& classPath, const std::string& methodName,
                                 bool isStatic) {
    if (classPath.empty()) {
        logBridge("host module start without a class path refused");
        return false;
    }
    if (!m_host) {
        logBridge("no host application: module \"" + classPath + "\" not started");
        return false;
    }
    return m_host->startModule(classPath, methodName, isStatic);
}

// Without a host the caller gets a default-constructed record, not an error.
HostDeviceInformation HostBridge::getDeviceInformation() {
    return m_host ? m_host->getDeviceInformation() : HostDeviceInformation{};
}

// An empty optional is also the answer when no host is set.
std::optional<std::string> HostBridge::getBuildSetting(const std::string& key) {
    return m_host ? m_host->getBuildSetting(key) : std::nullopt;
}

}  // namespace engine
