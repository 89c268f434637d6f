/*
 * Runs the daily bonus from configuration to reminder. initialize loads the texts and the day map,
 * and showConsecutiveDayBonus asks the calendar which day is due and hands the presenter a
 * completion. When the dialog calls it, the streak is stored, the caller is answered and the
 * reminders are set again. The streak lives in the key/value store and is read afresh for each
 * decision, while the instance keeps the day map and the reminder texts.
 */
#include "game/modules/ConsecutiveXDayBonusHandler.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "engine/files/FileUtils.h"
#include "engine/scene/Node.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/LocalNotificationHandler.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/RemoteConfigurationCache.h"
#include "game/modules/ConsecutiveDayBonusConfig.h"
#include "game/modules/ConsecutiveDayBonusHelper.h"
#include "game/modules/ConsecutiveDayCalendar.h"
#include "game/modules/ModuleEnvironment.h"

ConsecutiveXDayBonusHandler* ConsecutiveXDayBonusHandler::s_instance = nullptr;
ConsecutiveXDayBonusHandler::DialogPresenter ConsecutiveXDayBonusHandler::s_presenter;

namespace {
constexpr const char* LOG_PREFIX = "consecutive-day bonus: ";
}

ConsecutiveXDayBonusHandler* ConsecutiveXDayBonusHandler::getInstance() {
    if (!s_instance) {
        s_instance = new ConsecutiveXDayBonusHandler();
        // Filled at once, so the bonus can be shown with the built-in rewards even before
        // initialize has run.
        s_instance->m_days = modules::defaultConsecutiveDays();
    }
    return s_instance;
}

void ConsecutiveXDayBonusHandler::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

ConsecutiveXDayBonusHandler::~ConsecutiveXDayBonusHandler() {
    // initialize gives ParseHandler a raw pointer to this object, so it has to be withdrawn before
    // the object goes.
    ParseHandler::forgetHandler(this);
}

void ConsecutiveXDayBonusHandler::setDialogPresenter(DialogPresenter presenter) {
    s_presenter = std::move(presenter);
}

void ConsecutiveXDayBonusHandler::initialize() {
    auto& files = engine::FileUtils::getInstance();
    files.addSearchPath("ModuleConsecutiveDayResources");
    files.addSearchPath("ModuleConsecutiveDayResources/Configs");
    files.addSearchPath("ModuleConsecutiveDayResources/" + CommonModuleUtils::getDeviceType());
    LocalizationHandler::setDefaultLanguage("en");
    LocalizationHandler::loadCurrentLanguageFile("Configs/", "localizable");

    ConsecutiveXDayBonusHandler* handler = getInstance();
    // Has to follow the loading of the language file, since the texts are looked up here and then
    // kept.
    handler->buildNotificationTexts();
    ParseHandler::getParseClassData(CONFIGURATION_CLASS, handler);
    handler->loadBonusConfig();
    handler->scheduleLocalNotification();
}

void ConsecutiveXDayBonusHandler::buildNotificationTexts() {
    m_notificationTexts.clear();
    for (int index = 0; index < 7; ++index) {
        // Indexes run from 0 and keys from 1: index 0 holds the text of CONSECUTIVE_DAY_1.
        const std::string key = "CONSECUTIVE_DAY_" + std::to_string(index + 1);
        std::string text = LocalizationHandler::getLocalizedValue(key);
        if (text.empty()) {
            // A reminder with no words is worse than a plain one.
            modulecommon::logModuleLine(std::string(LOG_PREFIX) + "no text for " + key +
                                        "; the reminder uses a plain English text");
            text = "Your day " + std::to_string(index + 1) + " bonus is ready!";
        }
        m_notificationTexts[index] = text;
    }
}

void ConsecutiveXDayBonusHandler::loadBonusConfig() {
    const auto configuration =
        modulecommon::loadRemoteConfiguration(CACHE_FILE, CONFIGURATION_FILE);
    if (!configuration) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + "no readable " + CONFIGURATION_FILE +
                                    "; using the built-in rewards");
        m_days = modules::defaultConsecutiveDays();
        return;
    }
    std::vector<std::string> errors;
    // Errors don't stop the load: the map that comes back has all seven days, with defaults where
    // rows failed.
    m_days =
        modules::readConsecutiveDays(configuration->configuration, configuration->source, errors);
    for (const auto& error : errors) {
        modulecommon::logModuleLine(LOG_PREFIX + error);
    }
}

int ConsecutiveXDayBonusHandler::getCurrentDayIndex() {
    return modules::consecutiveDayIndex(ConsecutiveDayBonusHelper::getStoredDay(),
                                        ConsecutiveDayBonusHelper::getStoredLoginTime(),
                                        modules::now());
}

double ConsecutiveXDayBonusHandler::getRemainingBonusTime() const {
    return modules::remainingBonusSeconds(ConsecutiveDayBonusHelper::getStoredLoginTime(),
                                          modules::now());
}

int ConsecutiveXDayBonusHandler::getExpectedBonusDay() const {
    return modules::expectedBonusDay(ConsecutiveDayBonusHelper::getStoredDay());
}

int ConsecutiveXDayBonusHandler::rewardFor(const ConsecutiveDayBonusModel& day,
                                           int installedCount) {
    if (!day.getMultiplierFlag() || installedCount < 1) {
        return day.getRewardAmount();
    }
    // Multiplied in 64 bits and then capped: 100000 times 30000 is 3000000000, which would
    // overflow an int, so INT_MAX is paid.
    const long long total = static_cast<long long>(day.getRewardAmount()) * installedCount;
    return static_cast<int>(std::min<long long>(total, INT_MAX));
}

ConsecutiveXDayBonusHandler::CompletionCallback ConsecutiveXDayBonusHandler::completionFor(
    int dayIndex, CompletionCallback callback) {
    // Shared through a pointer because std::function copies its target: all copies of one
    // completion see the same flag, while another showing gets its own.
    auto answered = std::make_shared<bool>(false);
    // Each showing answers its own caller, so a second caller can never take over the reward
    // of a dialog already on screen.
    return [dayIndex, answered, callback = std::move(callback)](
               int amount, ConsecutiveDayReward reward, bool multiplierChosen) {
        // One dialog collects once, whatever its buttons do.
        if (*answered) {
            return;
        }
        *answered = true;
        // Stored before the caller is answered, so a callback that asks for the day index already
        // sees today as collected. Index 6 stores 7, and the next date starts again at index 0.
        ConsecutiveDayBonusHelper::saveLoginTime(dayIndex + 1);
        ConsecutiveXDayBonusHandler* handler = getInstance();
        handler->m_callback = nullptr;
        if (callback) {
            callback(amount, reward, multiplierChosen);
        }
        // Looked up again rather than through `handler`, which would dangle if the callback
        // destroyed the instance. A new instance has no texts yet; scheduleLocalNotification
        // builds them.
        getInstance()->scheduleLocalNotification();
    };
}

void ConsecutiveXDayBonusHandler::showConsecutiveDayBonus(engine::Node* parent,
                                                          CompletionCallback callback) {
    ConsecutiveXDayBonusHandler* handler = getInstance();
    const int dayIndex = getCurrentDayIndex();
    // The tag check needs a parent; with a null one only the day index decides.
    if (dayIndex < 0 || (parent && parent->getChildByTag(DIALOG_TAG))) {
        if (callback) {
            callback(0, CONSECUTIVE_DAY_REWARD_COINS, false);
        }
        return;
    }
    handler->m_callback = callback;
    // The empty presenter is tested first, because calling an empty std::function throws.
    if (!s_presenter || !s_presenter(parent, handler->m_days, dayIndex,
                                     handler->completionFor(dayIndex, callback))) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) +
                                    "no dialog can be shown; nothing collected");
        handler->m_callback = nullptr;
        if (callback) {
            callback(0, CONSECUTIVE_DAY_REWARD_COINS, false);
        }
    }
}

void ConsecutiveXDayBonusHandler::scheduleLocalNotification() {
    // Reminders are set only while nothing can be collected. A player who never collected has a
    // bonus waiting and gets none.
    if (getCurrentDayIndex() != -1) {
        return;
    }
    const double remaining = getRemainingBonusTime();
    if (remaining <= 0) {
        return;
    }
    if (m_notificationTexts.empty()) {
        buildNotificationTexts();
    }
    // The count of collected days is the index of the next day's text: after day 3 it is 3, the
    // text of day 4. A finished cycle gives 0, the text of day 1.
    const int expected = getExpectedBonusDay();
    LocalNotificationHandler::registerLocalNotification(
        NOTIFICATION_KEY, m_notificationTexts[expected],
        static_cast<double>(static_cast<long>(remaining)), false);
    // Starts a day after the first reminder. Collected an hour ago, the first comes in 82800
    // seconds and this one in 169200; by then a date has been missed and the streak is back at day
    // 1, hence text 0.
    LocalNotificationHandler::registerLocalNotification(
        LOOPING_NOTIFICATION_KEY, m_notificationTexts[0],
        static_cast<double>(static_cast<long>(remaining + modules::SECONDS_PER_DAY)), true);
}

void ConsecutiveXDayBonusHandler::parseDataRetrievedSuccess(const std::string& tag,
                                                            const engine::Value& data) {
    // Answers for other classes are ignored, so they can't overwrite this cache file.
    if (tag != CONFIGURATION_CLASS) {
        return;
    }
    // Taken into use at the next start: the dialog never changes under the player.
    modulecommon::storeRemoteConfiguration(CACHE_FILE, data);
}

void ConsecutiveXDayBonusHandler::parseDataRetrievedFailed(const std::string& error) {
    modulecommon::logModuleLine(std::string(LOG_PREFIX) + "backend request failed (" + error +
                                "); the stored configuration stays");
}
