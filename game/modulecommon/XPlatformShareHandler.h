#pragma once

#include <functional>
#include <string>

#include "engine/value/Value.h"
#include "game/modulecommon/iParseHandler.h"

namespace engine {
class Node;
class EventDispatcher;
}  // namespace engine

// The share prompt's rules: the player may share the game at most once per "DaysWait" days,
// for "Value" coins of "Reward" when the configuration says "Rewarded". The popups are views
// that call share() or decline(); the host's share sheet answers through
// "sharingCompleteCallback".
class XPlatformShareHandler final : public iParseHandler {
public:
    using ShareCallback = std::function<void(int coins, const std::string& reward)>;
    // The prompt (rewarded or not) on `parent`; false when it cannot be shown.
    using PromptPresenter = std::function<bool(engine::Node* parent, bool rewarded)>;
    // The "Success!" popup after an unrewarded share; its button calls confirmShared().
    using SuccessPresenter = std::function<bool(engine::Node* parent)>;

    static constexpr const char* CONFIGURATION_CLASS = "M_XPlatformShare";
    static constexpr const char* CONFIGURATION_FILE = "M_XPlatformShare.plist";
    static constexpr const char* RECEIVER_NAME = "ndk-receiver-xplatformshare-module";
    static constexpr const char* MODULE_CLASS_PATH =
        "com/tovalune/androidxplatformshare/ModuleXPlatformShare";
    static constexpr const char* CALLBACK_GROUP = "ModuleXPlatformShareSelector";
    static constexpr const char* SHARE_TIME_KEY = "XPlatformShare_Time_";

    static XPlatformShareHandler* getInstance();
    static void destroyInstance();
    // Search paths, host module, the cached configuration, the backend request (its answer
    // applies at once) and the host's answer callback. Share events go to `dispatcher` (the
    // director's when null).
    static void initialize(engine::EventDispatcher* dispatcher = nullptr);
    static void setPresenters(PromptPresenter prompt, SuccessPresenter success);

    bool isShareEnabled() const;
    int getShareReward() const { return m_value; }
    bool isRewarded() const { return m_rewarded; }
    const std::string& getRewardName() const { return m_reward; }
    const std::string& getShareUrl() const { return m_shareUrl; }
    // "Share the App with your friends to receive \n100,000 Coins!"
    std::string getRewardedPromptText() const;

    void showSharePopup(engine::Node* parent, ShareCallback callback);
    // The prompt's buttons.
    void share();
    void decline();
    // The success popup's button.
    void confirmShared();
    // The host's answer.
    void sharingComplete(const engine::Value& parameters);

    void applyConfiguration(const engine::ValueMap& configuration);

    void parseDataRetrievedSuccess(const std::string& tag, const engine::Value& data) override;
    void parseDataRetrievedFailed(const std::string& error) override;

private:
    XPlatformShareHandler() = default;
    ~XPlatformShareHandler();
    void finish(int coins, const std::string& reward);
    void storeShareTime();

    static XPlatformShareHandler* s_instance;
    static PromptPresenter s_promptPresenter;
    static SuccessPresenter s_successPresenter;

    int m_daysWait = 0;
    int m_value = 0;
    bool m_rewarded = false;
    std::string m_reward;
    std::string m_shareUrl;
    engine::Node* m_parent = nullptr;
    ShareCallback m_callback;
    engine::EventDispatcher* m_dispatcher = nullptr;
    bool m_callbackRegistered = false;
};
