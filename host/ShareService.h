#pragma once

#include <string>
#include <vector>

#include "host/HostContext.h"
#include "host/IHostService.h"

namespace host {

// The platform share sheet. The desktop has none: the share address is logged and the answer
// comes from the build setting "DESKTOP_SHARE_DONE" ("true" when not set, "false" for a
// player who backs out).
class ShareService : public IHostService {
public:
    static constexpr const char* RECEIVER_NAME = "ndk-receiver-xplatformshare-module";
    static constexpr const char* MODULE_CLASS_PATH =
        "com/tovalune/androidxplatformshare/ModuleXPlatformShare";
    static constexpr const char* SHARE_DONE_SETTING = "DESKTOP_SHARE_DONE";

    explicit ShareService(const HostContext& context) : m_context(context) {}

    std::string getReceiverName() const override { return RECEIVER_NAME; }
    std::string getModuleClassPath() const override { return MODULE_CLASS_PATH; }
    bool handleMessage(const std::string& methodName, const engine::ValueMap& parameters) override;

    const std::vector<std::string>& getSharedUrls() const { return m_sharedUrls; }

private:
    const HostContext& m_context;
    std::vector<std::string> m_sharedUrls;
};

}  // namespace host
