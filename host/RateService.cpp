/*
 * Tells the game at module start that rating is done when the setting says so, and takes feedback
 * requests without sending anything.
 */
#include "host/RateService.h"

namespace host {

bool RateService::startModule(const std::string& methodName) {
    if (methodName != "initialize") {
        return false;
    }
    const auto setting =
        m_context.settings ? m_context.settings->getValue(RATE_DONE_SETTING) : std::nullopt;
    // Without settings, or with this one unset, the game gets no call, but the start still returns
    // true.
    if (setting && engine::Value(*setting).asBool()) {
        m_context.game.call("setRatingDone", engine::Value(engine::ValueMap{}));
    }
    return true;
}

bool RateService::handleMessage(const std::string& methodName,
                                const engine::ValueMap& /*parameters*/) {
    if (methodName != "sendFeedbackByMail") {
        return false;
    }
    ++m_feedbackRequests;
    m_context.log("feedback mail requested (the desktop has no mail composer)");
    return true;
}

}  // namespace host
