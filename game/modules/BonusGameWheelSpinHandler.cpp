/*
 * Runs the free bonus wheel: a timer that says when it is ready, one wheel on screen at a time,
 * and a reminder for the end of the wait. The wait is worked out from two values, the collection
 * time in the key-value store and the interval in minutes from the cached or backend
 * configuration. showBonusGameWheelSpinLayer() draws a spin plan and passes it to the presenter
 * with a completion, which leads to bonusPopupClosed(). Whatever changes the time or the interval
 * has to be followed by scheduleLocalNotification(), because the reminder's delay is fixed when it
 * is registered.
 */
#include "game/modules/BonusGameWheelSpinHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/files/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/LocalNotificationHandler.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/RemoteConfigurationCache.h"
#include "game/modules/ModuleEnvironment.h"

BonusGameWheelSpinHandler* BonusGameWheelSpinHandler::s_instance = nullptr;
BonusGameWheelSpinHandler::LayerPresenter BonusGameWheelSpinHandler::s_presenter;

namespace {
constexpr const char* LOG_PREFIX = "wheel spin: ";
constexpr const char* MODULE = "wheel spin";
}  // namespace

// Seeded from the system's random source; seedRandom() replaces that with a fixed sequence.
BonusGameWheelSpinHandler::BonusGameWheelSpinHandler() : m_random(std::random_device{}()) {}

BonusGameWheelSpinHandler::~BonusGameWheelSpinHandler() {
    ParseHandler::forgetHandler(this);
}

BonusGameWheelSpinHandler* BonusGameWheelSpinHandler::getInstance() {
    if (!s_instance) {
        s_instance = new BonusGameWheelSpinHandler();
    }
    return s_instance;
}

void BonusGameWheelSpinHandler::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

void BonusGameWheelSpinHandler::setLayerPresenter(LayerPresenter presenter) {
    s_presenter = std::move(presenter);
}

// Creates the handler if there is none. The seed belongs to that instance, so destroyInstance()
// discards it.
void BonusGameWheelSpinHandler::seedRandom(std::uint32_t seed) {
    getInstance()->m_random.seed(seed);
}

void BonusGameWheelSpinHandler::initializeBonusGame() {
    auto& files = engine::FileUtils::getInstance();
    files.addSearchPath("BonusGameWheelSpinResources/" + CommonModuleUtils::getDeviceType());
    files.addSearchPath("BonusGameWheelSpinResources");
    files.addSearchPath("BonusGameWheelSpinResources/ModuleWheelSpinFiles");
    LocalizationHandler::setDefaultLanguage("en");
    LocalizationHandler::loadCurrentLanguageFile("ModuleWheelSpinFiles/", "localizable");

    BonusGameWheelSpinHandler* handler = getInstance();
    // The result of applyConfiguration() is not needed here: on a bad file it logs the reason and
    // leaves the interval as it was.
    if (const auto cached =
            modulecommon::loadRemoteConfiguration(CONFIGURATION_FILE, CONFIGURATION_FILE)) {
        handler->applyConfiguration(cached->configuration, cached->source);
    } else {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + "no readable " + CONFIGURATION_FILE +
                                    "; the interval stays " +
                                    std::to_string(handler->m_intervalMinutes) + " minutes");
    }
    ParseHandler::getParseClassData(CONFIGURATION_CLASS, handler);
    // Uses the interval known so far. If the backend's answer brings another one,
    // parseDataRetrievedSuccess() schedules again.
    handler->scheduleLocalNotification();
}

// Takes Timer_Minutes from the first row of "results" and ignores further rows. Everything is
// checked before m_intervalMinutes is assigned, so a false return means the old interval still
// holds.
bool BonusGameWheelSpinHandler::applyConfiguration(const engine::ValueMap& configuration,
                                                   const std::string& source) {
    const auto results = configuration.find("results");
    if (results == configuration.end() ||
        results->second.getType() != engine::Value::Type::Vector ||
        results->second.asValueVector().empty()) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + source +
                                    ": results: no rows; the interval stays " +
                                    std::to_string(m_intervalMinutes) + " minutes");
        return false;
    }
    const engine::Value& row = results->second.asValueVector().front();
    const engine::Value* minutes = nullptr;
    if (row.getType() == engine::Value::Type::Map) {
        const auto found = row.asValueMap().find("Timer_Minutes");
        if (found != row.asValueMap().end()) {
            minutes = &found->second;
        }
    }
    // JSON numbers may arrive as floating point, so 90.0 is accepted as 90, while 90.5 and the
    // text "90" are refused.
    const bool number = minutes && (minutes->getType() == engine::Value::Type::Int ||
                                    ((minutes->getType() == engine::Value::Type::Double ||
                                      minutes->getType() == engine::Value::Type::Float) &&
                                     std::floor(minutes->asDouble()) == minutes->asDouble()));
    // Zero or fewer minutes would make the free wheel endless.
    if (!number || minutes->asInt() < 1) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + source +
                                    ": results[0].Timer_Minutes: expected a whole number of at "
                                    "least 1, found " +
                                    (minutes ? minutes->describe() : std::string("nothing")) +
                                    "; the interval stays " + std::to_string(m_intervalMinutes) +
                                    " minutes");
        return false;
    }
    m_intervalMinutes = minutes->asInt();
    return true;
}

// bonusPopupClosed() does not record the time itself. Call this before its reminder is scheduled,
// or the delay is still counted from the previous collection.
void BonusGameWheelSpinHandler::setWheelPreSpinTime() {
    auto& store = modules::store();
    store.setIntegerForKey(PRE_TIME_KEY, static_cast<int>(modules::now()));
    store.flush();
}

// Returns 0 when nothing is stored or the stored value is negative, and callers read 0 as "ready".
// Although const, it may write to the store, when it corrects a time in the future.
std::int64_t BonusGameWheelSpinHandler::getWheelPreSpinTime() const {
    const auto stored = modules::readStoredInt(PRE_TIME_KEY, MODULE);
    if (stored && *stored < 0) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + modules::store().getFilePath() +
                                    ": " + PRE_TIME_KEY + ": " + std::to_string(*stored) +
                                    " is not a time; the wheel is ready");
        return 0;
    }
    // With 5000 stored and the clock at 4000, the store is rewritten to 4000 and 4000 is returned,
    // so later calls no longer take this branch.
    if (stored && *stored > modules::now()) {
        // Collected "in the future": the clock went back. The wait restarts from now, so it
        // lasts one interval instead of until the clock catches up.
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + modules::store().getFilePath() +
                                    ": " + PRE_TIME_KEY + ": " + std::to_string(*stored) +
                                    " is later than now; the wait restarts from now");
        auto& store = modules::store();
        store.setIntegerForKey(PRE_TIME_KEY, static_cast<int>(modules::now()));
        store.flush();
        return modules::now();
    }
    return stored.value_or(0);
}

// Seconds left, zero or negative once the wait is over. With 60 minutes and a start at 1000, the
// interval is 3600; at 2800 there are 3600 - 1800 = 1800 left, and at 4600 none. The current
// interval is used, so a configuration change also moves the end of a wait already running.
double BonusGameWheelSpinHandler::getResultTimeLeft(std::int64_t start) const {
    const double interval = static_cast<double>(m_intervalMinutes) * 60.0;
    // Never more than one interval, whatever `start` says.
    return std::min(interval, interval - static_cast<double>(modules::now() - start));
}

double BonusGameWheelSpinHandler::getBonusWheelTimeLeftToShow() const {
    const std::int64_t start = getWheelPreSpinTime();
    // A start of 0 must not reach the subtraction as if it were a real time; it stands for a wheel
    // that can be spun now.
    return start == 0 ? 0.0 : getResultTimeLeft(start);
}

std::string BonusGameWheelSpinHandler::getWheelTimerString() const {
    const double left = getBonusWheelTimeLeftToShow();
    if (left <= 0) {
        return "Ready";
    }
    const long seconds = static_cast<long>(left);
    char text[32];
    // 3725 seconds give 3725 / 3600 = 1, 125 / 60 = 2 and 5, shown as "01:02:05". Hours above 99
    // simply take more digits.
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds % 3600 / 60,
                  seconds % 60);
    return text;
}

// An index outside the wheel adds no prize but keeps the star bonus. The product is computed as
// long long, so a large multiplier is clamped to the int range instead of overflowing.
int BonusGameWheelSpinHandler::grandTotalFor(int prizeIndex, int starsMultiplier) {
    const int prize = prizeIndex >= 0 && prizeIndex < modules::WHEEL_SEGMENTS
                          ? modules::WHEEL_SEGMENT_PRIZES[static_cast<std::size_t>(prizeIndex)]
                          : 0;
    const long long total = static_cast<long long>(starsMultiplier) * LEVEL_BONUS_PER_STAR + prize;
    return static_cast<int>(std::clamp<long long>(total, 0, INT32_MAX));
}

void BonusGameWheelSpinHandler::showBonusGameWheelSpinLayer(engine::Node* parent,
                                                            engine::Node* originButton,
                                                            int starsMultiplier,
                                                            CompletionCallback callback) {
    BonusGameWheelSpinHandler* handler = getInstance();
    // The wheel on screen keeps its caller; a second opening is answered on its own.
    if (handler->m_layerShown) {
        if (callback) {
            callback(0);
        }
        return;
    }
    // Callback and shown flag are set before the presenter runs, so that a presenter which
    // completes within its own call finds them in place.
    handler->m_callback = std::move(callback);
    handler->m_layerShown = true;
    const modules::WheelSpinPlan plan = modules::planWheelSpin(handler->m_random);
    // Each opening gets its own flag, shared by the completion and the handler. The first answer
    // sets it and later ones are ignored, so a late completion from an old wheel cannot close a
    // newer one.
    auto answered = std::make_shared<bool>(false);
    handler->m_answered = answered;
    CompletionCallback complete = [answered](int coins) {
        if (*answered) {
            return;
        }
        *answered = true;
        getInstance()->bonusPopupClosed(coins);
    };
    // On failure the flag is set first, so a copy of the completion the presenter may have kept
    // does nothing; then the caller is answered with 0 coins.
    if (!s_presenter || !s_presenter(parent, originButton, starsMultiplier, plan, complete)) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) +
                                    "no wheel can be shown; nothing collected");
        *answered = true;
        handler->bonusPopupClosed(0);
    }
}

void BonusGameWheelSpinHandler::bonusPopupClosed(int coins) {
    // State is cleared before the callback, which may then open the next wheel; with m_layerShown
    // still true that opening would be answered with 0.
    CompletionCallback callback = std::move(m_callback);
    m_callback = nullptr;
    m_layerShown = false;
    if (callback) {
        callback(coins);
    }
    // Comes after the callback, so a collection time the callback stores is already counted in the
    // reminder.
    scheduleLocalNotification();
}

void BonusGameWheelSpinHandler::layerRemovedWithoutCollect() {
    // Without a wheel on screen there is no caller waiting, so a layer removed after its normal
    // completion changes nothing. The flag is released before bonusPopupClosed(), whose callback
    // may open a new wheel with a flag of its own.
    if (m_layerShown) {
        // A completion the layer still sends later is ignored.
        if (m_answered) {
            *m_answered = true;
        }
        m_answered = nullptr;
        bonusPopupClosed(0);
    }
}

void BonusGameWheelSpinHandler::scheduleLocalNotification() {
    // A wheel that is ready needs no reminder, so nothing is registered.
    const double left = getBonusWheelTimeLeftToShow();
    if (left <= 0) {
        return;
    }
    std::string text = LocalizationHandler::getLocalizedValue(NOTIFICATION_TEXT_KEY);
    if (text.empty()) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + "no text for " +
                                    NOTIFICATION_TEXT_KEY + "; the reminder uses a plain text");
        text = "The bonus wheel is ready to spin!";
    }
    // The delay is cut to whole seconds, the same way getWheelTimerString() cuts its countdown.
    LocalNotificationHandler::registerLocalNotification(
        NOTIFICATION_KEY, text, static_cast<double>(static_cast<long>(left)), false);
}

void BonusGameWheelSpinHandler::parseDataRetrievedSuccess(const std::string& tag,
                                                          const engine::Value& data) {
    if (tag != CONFIGURATION_CLASS) {
        return;
    }
    // Has to pass before asValueMap() is called on the answer below.
    if (!modulecommon::isConfigurationAnswer(data)) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + "backend answer for " +
                                    CONFIGURATION_CLASS + " has no \"results\" list; ignored");
        return;
    }
    // Only an answer that gives an interval is worth keeping for the next start.
    if (applyConfiguration(data.asValueMap(), CONFIGURATION_CLASS)) {
        modulecommon::storeRemoteConfiguration(CONFIGURATION_FILE, data);
        // The new interval changes the time left: going from 60 to 30 minutes, 40 minutes after a
        // collection, makes it 1800 - 2400 = -600, so the wheel is ready and no reminder is
        // registered.
        scheduleLocalNotification();
    }
}

// Only logs: the interval already in use keeps running the timer, and no new request is made here.
void BonusGameWheelSpinHandler::parseDataRetrievedFailed(const std::string& error) {
    modulecommon::logModuleLine(std::string(LOG_PREFIX) + "backend request failed (" + error +
                                "); the interval stays " + std::to_string(m_intervalMinutes) +
                                " minutes");
}
