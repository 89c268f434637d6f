#pragma once

#include <functional>
#include <string>

#include "engine/value/Value.h"
#include "game/modulecommon/iParseHandler.h"

namespace engine {
class Node;
}

// How a rate prompt ended: 1 for every ending but the rewarded review, 2 for that one.
enum RatePopupCloseType { RATE_POPUP_CLOSED = 1, RATE_POPUP_REVIEWED_FOR_REWARD = 2 };

// The rate prompt's rules: asks for a store review once enough sessions of this version have
// passed, or "DaysWait" days after it was put off; never again once the player has rated this
// version. The popup itself is a view that calls back into the actions below.
class RateModule final : public iParseHandler {
public:
    using CloseCallback = std::function<void(int closeType, int coins)>;
    // Shows the popup on `parent`; it ends through the actions below with `close`. False when
    // it cannot be shown (the prompt then closes at once).
    using PopupPresenter =
        std::function<bool(engine::Node* parent, bool blackHat, const CloseCallback& close)>;

    static constexpr const char* CONFIGURATION_CLASS = "M_Rate";
    static constexpr const char* CONFIGURATION_FILE = "M_Rate.plist";
    static constexpr const char* RECEIVER_NAME = "ndk-receiver-rate-module";
    static constexpr const char* MODULE_CLASS_PATH = "com/tovalune/modulerate/ModuleRate";
    static constexpr const char* CALLBACK_GROUP = "XPlatformSelector";
    static constexpr const char* RATE_TIME_KEY = "Rate_Time_";
    static constexpr const char* SESSION_COUNT_KEY = "nSessionCount";
    static constexpr const char* RATE_DONE_KEY = "bIsRateDone";
    static constexpr const char* DISPLAYED_KEY = "bHasRatePopupDisplayed";
    static constexpr const char* LAST_VERSION_KEY = "nLastSessionVersion";
    static constexpr int REVIEW_REWARD_COINS = 100000;
    static constexpr long SECONDS_PER_DAY = 86400;

    static RateModule* getInstance();
    static void destroyInstance();

    // Search paths, texts, host module, the cached configuration and its decision, the
    // backend request (its answer is used from the next start), then this start is counted.
    static void initialize();
    static void setPopupPresenter(PopupPresenter presenter);

    // Closes with (1, 0) at once when no prompt is due; otherwise shows it, marks it shown
    // and lets no other prompt come in this run.
    void showRatePopup(engine::Node* parent, CloseCallback close);
    bool isRatePromptDue() const { return !isPromptScheduled(); }
    // The main menu's rate button: rates at once, nobody waits for the result.
    void rateButtonClicked();

    // What the popup's buttons do.
    void rate(bool blackHat, CloseCallback close);
    void sendFeedback(CloseCallback close);
    void putOff(CloseCallback close);
    static void closeWith(const CloseCallback& close, int closeType, int coins);

    // Applies one configuration row ("Session", "DaysWait", "Blackhat").
    void applyConfiguration(const engine::ValueMap& configuration);
    int getRequiredSessions() const { return m_requiredSessions; }
    int getDaysToWait() const { return m_daysToWait; }

    void parseDataRetrievedSuccess(const std::string& tag, const engine::Value& data) override;
    void parseDataRetrievedFailed(const std::string& error) override;

private:
    RateModule() = default;
    ~RateModule();
    static bool isPromptScheduled();
    void markDisplayed();

    static RateModule* s_instance;
    static PopupPresenter s_presenter;

    int m_requiredSessions = 0;
    int m_daysToWait = 0;
    bool m_callbackRegistered = false;
};
