/*
 * Keeps the list of requested reminders in memory and passes it to the host as messages.
 * Registering and cancelling by key change just the list; the two dispatcher events trigger the
 * host side, one clearing the device and the other sending what is still due. The list survives a
 * hand-over, so a later one sends the remaining entries again with shorter delays. The static
 * methods share one instance, created on first use.
 */
#include "game/modulecommon/LocalNotificationHandler.h"

#include <algorithm>
#include <chrono>

#include "engine/bridge/HostBridge.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/events/CustomEvents.h"
#include "game/modulecommon/CommonModuleUtils.h"

LocalNotificationHandler* LocalNotificationHandler::s_instance = nullptr;
std::function<long()> LocalNotificationHandler::s_clock;

LocalNotificationHandler* LocalNotificationHandler::getInstance() {
    if (!s_instance) {
        s_instance = new LocalNotificationHandler();
    }
    return s_instance;
}

// Loses the registered reminders and stops listening; the next getInstance starts with an empty
// list. The clock is static and stays set.
void LocalNotificationHandler::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

// The listeners reach the handler through static methods, so one left behind would create a new
// instance when its event fires.
LocalNotificationHandler::~LocalNotificationHandler() {
    stopListening();
}

void LocalNotificationHandler::initialize(engine::EventDispatcher* dispatcher) {
    CommonModuleUtils::setupHostModule(MODULE_CLASS_PATH, "initialize", true);
    cancelAllLocalNotifications();
    if (!dispatcher) {
        if (auto* director = engine::Director::getInstance()) {
            dispatcher = &director->getEventDispatcher();
        }
    }
    if (dispatcher) {
        // Without a dispatcher from the caller or the director nothing is listened to, and
        // hand-overs then need direct calls.
        getInstance()->listenTo(*dispatcher);
    }
}

void LocalNotificationHandler::listenTo(engine::EventDispatcher& dispatcher) {
    // Drops earlier listeners first, so a repeated initialize does not make one event run the
    // handlers twice. The dispatcher is kept as a plain pointer and must live until stopListening
    // has run.
    stopListening();
    m_dispatcher = &dispatcher;
    m_listeners.push_back(dispatcher.addCustomEventListener(
        events::LOCAL_NOTIFICATION_CANCEL,
        [](engine::EventCustom&) { cancelAllLocalNotifications(); }, 1));
    m_listeners.push_back(dispatcher.addCustomEventListener(
        events::LOCAL_NOTIFICATION_REGISTER,
        [](engine::EventCustom&) { registerLocalNotificationsOnDevice(); }, 1));
}

void LocalNotificationHandler::stopListening() {
    if (m_dispatcher) {
        for (const auto id : m_listeners) {
            m_dispatcher->removeEventListener(id);
        }
    }
    m_listeners.clear();
    m_dispatcher = nullptr;
}

void LocalNotificationHandler::setClock(std::function<long()> clock) {
    s_clock = std::move(clock);
}

long LocalNotificationHandler::getCurrentTimeInSeconds() {
    // An empty function passed to setClock brings the system clock back.
    if (s_clock) {
        return s_clock();
    }
    return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count());
}

void LocalNotificationHandler::registerLocalNotification(const std::string& key,
                                                         const std::string& body,
                                                         double delaySeconds, bool shouldLoop) {
    // Removing the old entry first keeps keys unique in the list and restarts the delay from now.
    cancelNotification(key);
    auto model = std::make_shared<LocalNotificationModel>();
    model->setKey(key);
    model->setBodyText(body);
    model->setDelay(delaySeconds);
    model->setTimeStamp(getCurrentTimeInSeconds());
    model->setShouldLoop(shouldLoop);
    getInstance()->m_notifications.push_back(std::move(model));
}

void LocalNotificationHandler::cancelNotification(const std::string& key) {
    auto& list = getInstance()->m_notifications;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& model) { return model->getKey() == key; }),
               list.end());
}

void LocalNotificationHandler::cancelAllLocalNotifications() {
    if (auto* bridge = engine::HostBridge::getInstance()) {
        bridge->sendMessage("cancelAllLocalNotifications", engine::Value(), RECEIVER_NAME);
    }
}

void LocalNotificationHandler::registerLocalNotificationsOnDevice() {
    auto& list = getInstance()->m_notifications;
    // The clock is read once for both the filter and the remaining delays, so what passes the
    // filter has more than 0 seconds left.
    const long now = getCurrentTimeInSeconds();
    // An entry registered at 1000 with a delay of 3600 is dropped from 4600 on, since 3600 >=
    // 3600.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& model) {
                                  return static_cast<double>(now - model->getTimeStamp()) >=
                                         model->getDelay();
                              }),
               list.end());
    if (list.empty()) {
        return;
    }
    engine::ValueVector notifications;
    for (const auto& model : list) {
        engine::ValueMap entry;
        entry["NOTIFICATION_KEY"] = engine::Value(model->getKey());
        entry["NOTIFICATION_BODY"] = engine::Value(model->getBodyText());
        // The host counts from the hand-over, not from the registration: registered at 1000 with a
        // delay of 3600 and handed over at 1600, the entry is sent with 3000.
        entry["NOTIFICATION_DELAY"] =
            engine::Value(model->getDelay() - static_cast<double>(now - model->getTimeStamp()));
        entry["NOTIFICATION_SHOULD_LOOP"] = engine::Value(model->getShouldLoop());
        notifications.push_back(engine::Value(std::move(entry)));
    }
    engine::ValueMap parameters;
    parameters["notifications"] = engine::Value(std::move(notifications));
    if (auto* bridge = engine::HostBridge::getInstance()) {
        bridge->sendMessage("registerNotifications", engine::Value(std::move(parameters)),
                            RECEIVER_NAME);
    }
}
