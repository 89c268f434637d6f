/*
 * Plays a whole share within one message: the address is recorded, the outcome decided and the
 * game called with it before handleMessage returns.
 */
#include "host/ShareService.h"

namespace host {

bool ShareService::handleMessage(const std::string& methodName,
                                 const engine::ValueMap& parameters) {
    if (methodName != "showShareScreen") {
        return false;
    }
    const auto url = parameters.find("ShareURL");
    const std::string shareUrl = url == parameters.end() ? std::string() : url->second.asString();
    m_sharedUrls.push_back(shareUrl);
    const auto setting =
        m_context.settings ? m_context.settings->getValue(SHARE_DONE_SETTING) : std::nullopt;
    // Unset, or no settings at all, counts as shared; only a value that is present is converted to
    // a bool.
    const bool done = !setting || engine::Value(*setting).asBool();
    m_context.log("share \"" + shareUrl + "\": " + (done ? "shared" : "not shared"));
    engine::ValueMap answer;
    answer["isShareDone"] = engine::Value(done);
    m_context.game.call("sharingCompleteCallback", engine::Value(std::move(answer)));
    return true;
}

}  // namespace host
