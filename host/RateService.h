#pragma once

#include <string>

#include "host/HostContext.h"
#include "host/IHostService.h"

namespace host {

// The rate module's host side: the feedback mail. The desktop has no mail composer, so the
// request is logged and counted. When the build setting "DESKTOP_RATE_DONE" is "true", the
// module start tells the game the player has rated (as a phone does after a review).
class RateService : public IHostService {
public:
    static constexpr const char* RECEIVER_NAME = "ndk-receiver-rate-module";
    static constexpr const char* MODULE_CLASS_PATH = "com/tovalune/modulerate/ModuleRate";
    static constexpr const char* RATE_DONE_SETTING = "DESKTOP_RATE_DONE";

    explicit RateService(const HostContext& context) : m_context(context) {}

    std::string getReceiverName() const override { return RECEIVER_NAME; }
    std::string getModuleClassPath() const override { return MODULE_CLASS_PATH; }
    bool startModule(const std::string& methodName) override;
    bool handleMessage(const std::string& methodName, const engine::ValueMap& parameters) override;

    int getFeedbackRequests() const { return m_feedbackRequests; }

private:
    const HostContext& m_context;
    int m_feedbackRequests = 0;
};

}  // namespace host
