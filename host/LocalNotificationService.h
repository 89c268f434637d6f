#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/HostContext.h"
#include "host/IHostService.h"

namespace host {

// The desktop's device notifications: what the game hands over when it goes to the background
// is kept in "LocalNotifications.json" in the host's writable folder (a desktop has no
// notification centre the game may rely on), so a player or a test can see what would fire.
// Notifications with the same key replace each other; "cancelAllLocalNotifications" empties
// the file.
class LocalNotificationService : public IHostService {
public:
    static constexpr const char* RECEIVER_NAME = "ndk-receiver-module-LocalNotification";
    static constexpr const char* MODULE_CLASS_PATH =
        "com/tovalune/localnotification/ModuleLocalNotification";
    static constexpr const char* FILE_NAME = "LocalNotifications.json";

    struct Scheduled {
        std::string key;
        std::string body;
        double delay = 0;            // seconds after the hand-over
        bool shouldLoop = false;     // repeats daily on a device
        long long handedOverAt = 0;  // seconds since the epoch
    };

    explicit LocalNotificationService(const HostContext& context);

    std::string getReceiverName() const override { return RECEIVER_NAME; }
    std::string getModuleClassPath() const override { return MODULE_CLASS_PATH; }
    bool handleMessage(const std::string& methodName, const engine::ValueMap& parameters) override;

    const std::vector<Scheduled>& getScheduled() const { return m_scheduled; }
    std::filesystem::path getFilePath() const;

private:
    void registerNotifications(const engine::ValueMap& parameters);
    void load();
    void save();

    const HostContext& m_context;
    std::vector<Scheduled> m_scheduled;
};

}  // namespace host
