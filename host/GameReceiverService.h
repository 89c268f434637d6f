#pragma once

#include <string>

#include "host/HostContext.h"
#include "host/IHostService.h"

namespace host {

// The application's own receiver: splash screen, load time, analytics start.
class GameReceiverService : public IHostService {
public:
    static constexpr const char* RECEIVER_NAME = "ndk-receiver-game";

    // The load start time is when the host came up: the first thing the desktop build does.
    explicit GameReceiverService(const HostContext& context);

    std::string getReceiverName() const override { return RECEIVER_NAME; }
    bool handleMessage(const std::string& methodName, const engine::ValueMap& parameters) override;

    double getLoadStartTimeMilliseconds() const { return m_loadStartMilliseconds; }

private:
    const HostContext& m_context;
    double m_loadStartMilliseconds = 0;
};

}  // namespace host
