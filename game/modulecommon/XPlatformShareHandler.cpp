/*
 * Limits how often the player may share the game and carries one share from prompt to result.
 * showSharePopup() keeps the caller's callback and parent, share() asks the host to open its share
 * screen, and the host's answer comes back through the bridge into sharingComplete(). Each way out
 * ends in finish(), which reports the coins and reward, or 0 and an empty name. The time of the
 * last share lives in the key-value store, so the wait does not depend on this instance, while the
 * settings come from the cache and then from the backend.
 */
#include "game/modulecommon/XPlatformShareHandler.h"

#include "engine/bridge/HostBridge.h"
#include "engine/events/EventDispatcher.h"
#include "engine/files/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/storage/KeyValueStore.h"
#include "game/app/TextUtils.h"
#include "game/events/CustomEvents.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/PromptConfigurationRow.h"
#include "game/modulecommon/RateUtils.h"
#include "game/modulecommon/RemoteConfigurationCache.h"

XPlatformShareHandler* XPlatformShareHandler::s_instance = nullptr;
XPlatformShareHandler::PromptPresenter XPlatformShareHandler::s_promptPresenter;
XPlatformShareHandler::SuccessPresenter XPlatformShareHandler::s_successPresenter;

XPlatformShareHandler* XPlatformShareHandler::getInstance() {
    if (!s_instance) {
        s_instance = new XPlatformShareHandler();
    }
    return s_instance;
}

void XPlatformShareHandler::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

XPlatformShareHandler::~XPlatformShareHandler() {
    ParseHandler::forgetHandler(this);
    // The group is removed only when this instance registered it; the bridge is looked up again
    // because it may no longer exist.
    if (m_callbackRegistered) {
        if (auto* bridge = engine::HostBridge::getInstance()) {
            bridge->removeCallbackGroup(CALLBACK_GROUP);
        }
    }
}

void XPlatformShareHandler::setPresenters(PromptPresenter prompt, SuccessPresenter success) {
    s_promptPresenter = std::move(prompt);
    s_successPresenter = std::move(success);
}

void XPlatformShareHandler::initialize(engine::EventDispatcher* dispatcher) {
    auto& files = engine::FileUtils::getInstance();
    files.addSearchPath("ModuleXPlatformShareResources/" + CommonModuleUtils::getDeviceType());
    files.addSearchPath("ModuleXPlatformShareResources");
    files.addSearchPath("ModuleXPlatformShareResources/Configs");
    CommonModuleUtils::setupHostModule(MODULE_CLASS_PATH, "initialize", false);

    XPlatformShareHandler* handler = getInstance();
    // If there is no director either, the dispatcher stays null and share() skips its event.
    if (!dispatcher) {
        if (auto* director = engine::Director::getInstance()) {
            dispatcher = &director->getEventDispatcher();
        }
    }
    handler->m_dispatcher = dispatcher;
    // Cached settings are applied before the request, so that a backend answer overwrites them and
    // not the reverse.
    const auto cached =
        modulecommon::loadRemoteConfiguration(CONFIGURATION_FILE, CONFIGURATION_FILE);
    handler->applyConfiguration(cached ? cached->configuration : engine::ValueMap{});
    ParseHandler::getParseClassData(CONFIGURATION_CLASS, handler);
    // The flag keeps a repeated initialize() from registering the callback twice. Without a bridge
    // it stays false, so a later call can still register.
    if (auto* bridge = engine::HostBridge::getInstance();
        bridge && !handler->m_callbackRegistered) {
        // The lambda looks up s_instance instead of capturing the handler, so an answer that
        // arrives after destroyInstance() is dropped.
        bridge->addCallback(CALLBACK_GROUP, "sharingCompleteCallback",
                            [](engine::Node*, const engine::Value& parameters) {
                                if (s_instance) {
                                    s_instance->sharingComplete(parameters);
                                }
                            });
        handler->m_callbackRegistered = true;
    }
}

void XPlatformShareHandler::applyConfiguration(const engine::ValueMap& configuration) {
    PromptConfigurationRow row(CONFIGURATION_CLASS, CONFIGURATION_FILE, configuration,
                               {"android", "amazon"});
    m_daysWait = row.count("DaysWait");
    m_value = row.count("Value");
    m_rewarded = row.flag("Rewarded");
    m_reward = row.text("Reward");
    m_shareUrl = row.text("ShareURL");
}

bool XPlatformShareHandler::isShareEnabled() const {
    auto& store = RateUtils::store();
    // No stored time means the player has not shared yet, so there is no wait to check.
    if (!store.hasKey(SHARE_TIME_KEY)) {
        return true;
    }
    const long sharedAt = store.getIntegerForKey(SHARE_TIME_KEY, 0);
    // The wait is counted in seconds: with 2 days, a share at 1000000 allows the next from 1000000
    // + 172800 = 1172800.
    return RateUtils::now() - sharedAt >= static_cast<long>(m_daysWait) * 86400;
}

std::string XPlatformShareHandler::getRewardedPromptText() const {
    return "Share the App with your friends to receive \n" +
           TextUtils::formatWithCommas(m_value, -1) + " " + m_reward + "!";
}

void XPlatformShareHandler::showSharePopup(engine::Node* parent, ShareCallback callback) {
    // A refused prompt answers its own caller and leaves m_callback and m_parent alone, so a share
    // already under way keeps its callback.
    if (!isShareEnabled()) {
        if (callback) {
            callback(0, "");
        }
        return;
    }
    // Both are set before the presenter runs, since it may lead to decline() or share() at once.
    // The parent is also needed later, for the success popup.
    m_parent = parent;
    m_callback = std::move(callback);
    if (!s_promptPresenter || !s_promptPresenter(parent, m_rewarded)) {
        modulecommon::logModuleLine("share prompt: no popup can be shown; closed");
        finish(0, "");
    }
}

// Sends the request and returns; the caller's callback stays stored until sharingComplete() or
// another exit reaches finish(). The event is dispatched even when there is no bridge.
void XPlatformShareHandler::share() {
    engine::ValueMap parameters;
    parameters["ShareURL"] = engine::Value(m_shareUrl);
    if (auto* bridge = engine::HostBridge::getInstance()) {
        bridge->sendMessage("showShareScreen", engine::Value(std::move(parameters)), RECEIVER_NAME);
    }
    if (m_dispatcher) {
        m_dispatcher->dispatchCustomEvent(events::X_SHARE_MANAGED_BACKGROUND_TASK_STARTED, nullptr);
    }
}

void XPlatformShareHandler::decline() {
    finish(0, "");
}

// A missing "isShareDone" and a false one both end without a reward and without a stored time, so
// the player can try again.
void XPlatformShareHandler::sharingComplete(const engine::Value& parameters) {
    const auto& fields = parameters.asValueMap();
    const auto done = fields.find("isShareDone");
    if (done == fields.end()) {
        modulecommon::logModuleLine(
            "sharingCompleteCallback without \"isShareDone\"; taken as not shared");
    }
    if (done == fields.end() || !done->second.asBool()) {
        finish(0, "");
        return;
    }
    if (m_rewarded) {
        // The time is stored before the callback runs, so a callback that asks isShareEnabled()
        // already sees the new wait.
        storeShareTime();
        finish(m_value, m_reward);
        return;
    }
    // The popup's button is expected to call confirmShared(). When no popup can be shown the share
    // is confirmed here, as otherwise neither the time would be stored nor the callback called.
    if (!s_successPresenter || !s_successPresenter(m_parent)) {
        confirmShared();
    }
}

void XPlatformShareHandler::confirmShared() {
    storeShareTime();
    finish(0, "");
}

void XPlatformShareHandler::storeShareTime() {
    RateUtils::store().setIntegerForKey(SHARE_TIME_KEY, static_cast<int>(RateUtils::now()));
    RateUtils::store().flush();
}

// A second call for the same prompt finds no callback and reports nothing, so the caller hears one
// result.
void XPlatformShareHandler::finish(int coins, const std::string& reward) {
    // Taken out first: the callback may open the next prompt.
    ShareCallback callback = std::move(m_callback);
    m_callback = nullptr;
    m_parent = nullptr;
    if (callback) {
        callback(coins, reward);
    }
}

void XPlatformShareHandler::parseDataRetrievedSuccess(const std::string& /*tag*/,
                                                      const engine::Value& data) {
    // The fields change only when the answer could be stored; otherwise the settings in use
    // remain.
    if (modulecommon::storeRemoteConfiguration(CONFIGURATION_FILE, data)) {
        applyConfiguration(data.asValueMap());
    }
}

void XPlatformShareHandler::parseDataRetrievedFailed(const std::string& error) {
    modulecommon::logModuleLine(std::string(CONFIGURATION_CLASS) + ": " + error +
                                "; the cached configuration stays");
}
