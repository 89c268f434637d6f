#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/modulecommon/LocalNotificationModel.h"

namespace engine {
class EventDispatcher;
}

// Reminders scheduled on the device. Modules register them by key while the game runs; the
// whole list goes to the host when the game goes to the background, and every device
// notification is cancelled when it comes back, so they only fire while the game is not used.
class LocalNotificationHandler {
public:
    static constexpr const char* RECEIVER_NAME = "ndk-receiver-module-LocalNotification";
    static constexpr const char* MODULE_CLASS_PATH =
        "com/tovalune/localnotification/ModuleLocalNotification";

    static LocalNotificationHandler* getInstance();
    static void destroyInstance();

    // Starts the host module and cancels every device notification. Listens for
    // "LOCAL_NOTIFICATION_CANCEL" and "LOCAL_NOTIFICATION_REGISTER" on `dispatcher` (the
    // director's when null and there is one).
    static void initialize(engine::EventDispatcher* dispatcher = nullptr);

    // Replaces any notification with the same key.
    static void registerLocalNotification(const std::string& key, const std::string& body,
                                          double delaySeconds, bool shouldLoop);
    // Removes it from the list; the device is not touched until the next hand-over.
    static void cancelNotification(const std::string& key);
    // Asks the host to cancel every device notification; the list is kept.
    static void cancelAllLocalNotifications();
    // Drops the notifications whose time has come and hands the rest to the host with what is
    // left of their delays; sends nothing when none remain.
    static void registerLocalNotificationsOnDevice();

    static long getCurrentTimeInSeconds();
    // Seconds since the epoch; the system clock unless a test sets one.
    static void setClock(std::function<long()> clock);

    const std::vector<std::shared_ptr<LocalNotificationModel>>& getNotifications() const {
        return m_notifications;
    }

private:
    LocalNotificationHandler() = default;
    ~LocalNotificationHandler();
    void listenTo(engine::EventDispatcher& dispatcher);
    void stopListening();

    static LocalNotificationHandler* s_instance;
    static std::function<long()> s_clock;

    std::vector<std::shared_ptr<LocalNotificationModel>> m_notifications;
    engine::EventDispatcher* m_dispatcher = nullptr;
    std::vector<std::uint64_t> m_listeners;
};
