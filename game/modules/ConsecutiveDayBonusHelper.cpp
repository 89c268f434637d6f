/*
 * Keeps the streak as two numbers in the key/value store, the time of the last collection and the
 * day count, and checks their range on each read. A missing value reads as 0, as does one out of
 * range, which is logged too.
 */
#include "game/modules/ConsecutiveDayBonusHelper.h"

#include <string>

#include "engine/storage/KeyValueStore.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modules/ModuleEnvironment.h"

namespace {
constexpr const char* MODULE = "consecutive-day bonus";
}

void ConsecutiveDayBonusHelper::saveLoginTime(int day) {
    // Both keys are written together because consecutiveDayIndex judges the count by the time
    // beside it.
    auto& store = modules::store();
    store.setIntegerForKey(LOGIN_TIME_KEY, static_cast<int>(modules::now()));
    store.setIntegerForKey(DAY_KEY, day);
    store.flush();
}

int ConsecutiveDayBonusHelper::getStoredDay() {
    const auto day = modules::readStoredInt(DAY_KEY, MODULE);
    if (!day) {
        return 0;
    }
    // 7 is valid, a completed cycle that the calendar turns into index 0; 8 would point past the
    // last day.
    if (*day < 0 || *day > 7) {
        modulecommon::logModuleLine(std::string(MODULE) + ": " + modules::store().getFilePath() +
                                    ": " + DAY_KEY + ": " + std::to_string(*day) +
                                    " is not a day count 0 to 7; the streak starts again");
        return 0;
    }
    return *day;
}

std::int64_t ConsecutiveDayBonusHelper::getStoredLoginTime() {
    const auto time = modules::readStoredInt(LOGIN_TIME_KEY, MODULE);
    if (!time) {
        return 0;
    }
    if (*time < 0) {
        modulecommon::logModuleLine(std::string(MODULE) + ": " + modules::store().getFilePath() +
                                    ": " + LOGIN_TIME_KEY + ": " + std::to_string(*time) +
                                    " is not a time; read as never collected");
        return 0;
    }
    return *time;
}
