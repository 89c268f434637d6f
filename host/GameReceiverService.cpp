#include "host/GameReceiverService.h"

#include <chrono>

namespace host {

GameReceiverService::GameReceiverService(const HostContext& context) : m_context(context) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    m_loadStartMilliseconds = std::chrono::duration<double, std::milli>(now).count();
}

bool GameReceiverService::handleMessage(const std::string& methodName,
                                        const engine::ValueMap& /*parameters*/) {
    if (methodName == "removeSplashScreen") {
        // The desktop window shows no splash screen of the host's own.
        return true;
    }
    if (methodName == "getGameLoadStartTime") {
        engine::ValueMap answer;
        answer["gameLoadStartTime"] = engine::Value(m_loadStartMilliseconds);
        m_context.game.call("getGameLoadStartTime", engine::Value(std::move(answer)));
        return true;
    }
    if (methodName == "initializeAnalytics") {
        // The host keeps no analytics of its own on the desktop.
        return true;
    }
    return false;
}

}  // namespace host
