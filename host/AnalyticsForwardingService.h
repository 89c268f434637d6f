#pragma once

#include <string>
#include <vector>

#include "host/HostContext.h"
#include "host/IHostService.h"

namespace host {

// The host's own analytics: the desktop has none, so custom events are written to the host's
// log (and kept for a test to read).
class AnalyticsForwardingService : public IHostService {
public:
    static constexpr const char* RECEIVER_NAME = "ndk-receiver-analytics-module";

    explicit AnalyticsForwardingService(const HostContext& context) : m_context(context) {}

    std::string getReceiverName() const override { return RECEIVER_NAME; }
    bool handleMessage(const std::string& methodName, const engine::ValueMap& parameters) override;

    // One line per event, as logged.
    const std::vector<std::string>& getForwarded() const { return m_forwarded; }

private:
    const HostContext& m_context;
    std::vector<std::string> m_forwarded;
};

}  // namespace host
