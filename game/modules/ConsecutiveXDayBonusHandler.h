#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/value/Value.h"
#include "game/modulecommon/iParseHandler.h"
#include "game/modules/ConsecutiveDayBonusModel.h"

namespace engine {
class Node;
}

// The daily login reward over a cycle of seven UTC calendar days: which day can be collected,
// the streak's persistence, the configuration (cached backend class, else the packaged file,
// else built-in defaults) and the reminders. The seven-day dialog is a view given through
// setDialogPresenter; it only calls the completion it is handed.
class ConsecutiveXDayBonusHandler final : public iParseHandler {
public:
    using CompletionCallback =
        std::function<void(int amount, ConsecutiveDayReward reward, bool multiplierChosen)>;
    // Shows the dialog for `dayIndex` on `parent`, tagged DIALOG_TAG; calls `complete` once
    // with what was collected. False when no dialog can be shown.
    using DialogPresenter = std::function<bool(engine::Node* parent, const ConsecutiveDayMap& days,
                                               int dayIndex, CompletionCallback complete)>;

    static constexpr const char* CONFIGURATION_CLASS = "M_ConsecutiveXDayBonus";
    static constexpr const char* CONFIGURATION_FILE = "ConsecutiveDayConfig.plist";
    static constexpr const char* CACHE_FILE =
        "ModuleConsecutiveDayBonus/ConsecutiveDayConfig.plist";
    static constexpr const char* NOTIFICATION_KEY = "CONSECUTIVE_DAY_NOTIFICATION_KEY";
    static constexpr const char* LOOPING_NOTIFICATION_KEY =
        "CONSECUTIVE_DAY_NOTIFICATION_LOOPING_KEY";
    static constexpr int DIALOG_TAG = 2233;

    static ConsecutiveXDayBonusHandler* getInstance();
    static void destroyInstance();

    // Search paths, texts, notification texts, the backend request (its answer is used from
    // the next start), the configuration and the reminders.
    static void initialize();
    static void setDialogPresenter(DialogPresenter presenter);

    // Answers (0, coins, false) at once when nothing can be collected or a dialog is already on
    // `parent`; otherwise shows the dialog. Its completion stores the streak, answers
    // `callback` and reschedules the reminders.
    static void showConsecutiveDayBonus(engine::Node* parent, CompletionCallback callback);

    static int getCurrentDayIndex();
    double getRemainingBonusTime() const;
    int getExpectedBonusDay() const;
    // What collecting `day` pays: the amount, times the installed count on a multiplier day
    // with at least one of the maker's games installed.
    static int rewardFor(const ConsecutiveDayBonusModel& day, int installedCount);
    // The multiplier layer offers its "collect with multiplier" button only while some of the
    // maker's `knownGames` are not installed yet.
    static bool shouldOfferMultiplierButton(int knownGames, int installedCount) {
        return knownGames - installedCount >= 1;
    }

    void loadBonusConfig();
    void scheduleLocalNotification();
    const ConsecutiveDayMap& getDays() const { return m_days; }
    const std::map<int, std::string>& getNotificationTexts() const { return m_notificationTexts; }

    void parseDataRetrievedSuccess(const std::string& tag, const engine::Value& data) override;
    void parseDataRetrievedFailed(const std::string& error) override;

private:
    ConsecutiveXDayBonusHandler() = default;
    ~ConsecutiveXDayBonusHandler();
    void buildNotificationTexts();
    CompletionCallback completionFor(int dayIndex, CompletionCallback callback);

    static ConsecutiveXDayBonusHandler* s_instance;
    static DialogPresenter s_presenter;

    ConsecutiveDayMap m_days;
    std::map<int, std::string> m_notificationTexts;
    // The callback of the latest showing, until its dialog completes.
    CompletionCallback m_callback;
};
