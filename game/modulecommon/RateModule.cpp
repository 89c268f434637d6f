/*
 * Decides when the player is asked to rate the game and handles the outcome. initialize loads the
 * texts, applies the cached configuration, requests a fresh one and counts the session;
 * applyConfiguration combines the settings with the stored state into
 * RateUtils::isRatePopupScheduled, where true means that the prompt is held back. showRatePopup
 * obeys that flag, and rate, sendFeedback and putOff carry out the player's choice and report
 * through the close callback. Dates, counts and flags live in RateUtils::store() and carry over
 * between runs.
 */
#include "game/modulecommon/RateModule.h"

#include "engine/bridge/HostBridge.h"
#include "engine/files/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/storage/KeyValueStore.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/PromptConfigurationRow.h"
#include "game/modulecommon/RateUtils.h"
#include "game/modulecommon/RemoteConfigurationCache.h"

RateModule* RateModule::s_instance = nullptr;
// Static, so the presenter can be set before the module exists and outlasts destroyInstance.
RateModule::PopupPresenter RateModule::s_presenter;

RateModule* RateModule::getInstance() {
    if (!s_instance) {
        s_instance = new RateModule();
    }
    return s_instance;
}

void RateModule::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

RateModule::~RateModule() {
    // ParseHandler keeps a raw pointer to this module while a request is open; without this call
    // an answer would reach a deleted object.
    ParseHandler::forgetHandler(this);
    if (m_callbackRegistered) {
        if (auto* bridge = engine::HostBridge::getInstance()) {
            bridge->removeCallbackGroup(CALLBACK_GROUP);
        }
    }
}

void RateModule::setPopupPresenter(PopupPresenter presenter) {
    s_presenter = std::move(presenter);
}

void RateModule::initialize() {
    auto& files = engine::FileUtils::getInstance();
    const auto* director = engine::Director::getInstance();
    const bool wide = director && director->getFrameSize().width > 900;
    files.addSearchPath(wide ? "ModuleRateResources/hd" : "ModuleRateResources/sd");
    files.addSearchPath("ModuleRateResources");
    files.addSearchPath("ModuleRateResources/ModuleRateFiles");
    LocalizationHandler::setDefaultLanguage("en");
    LocalizationHandler::loadCurrentLanguageFile("ModuleRateFiles/", "localizable");
    CommonModuleUtils::setupHostModule(MODULE_CLASS_PATH, "initialize", false);

    RateModule* module = getInstance();
    // The host's "rated" answer only sets the stored flag; it is bound to the module, which
    // lives as long as the registration, never to a popup.
    if (auto* bridge = engine::HostBridge::getInstance(); bridge && !module->m_callbackRegistered) {
        bridge->addCallback(CALLBACK_GROUP, "setRatingDone",
                            [](engine::Node*, const engine::Value&) {
                                RateUtils::store().setBoolForKey(RATE_DONE_KEY, true);
                                RateUtils::store().flush();
                            });
        module->m_callbackRegistered = true;
    }
    const auto cached =
        modulecommon::loadRemoteConfiguration(CONFIGURATION_FILE, CONFIGURATION_FILE);
    // Without a cache the empty map makes PromptConfigurationRow fall back to the packaged file,
    // so settings are in place before the backend answers.
    module->applyConfiguration(cached ? cached->configuration : engine::ValueMap{});
    ParseHandler::getParseClassData(CONFIGURATION_CLASS, module);

    auto& store = RateUtils::store();
    // Counted after applyConfiguration has compared the old number. With "Session" 3, a new
    // version starts at 1 and stores 2, the next run compares 2 and stores 3, and the run after
    // that finds 3 and may prompt.
    store.setIntegerForKey(SESSION_COUNT_KEY, store.getIntegerForKey(SESSION_COUNT_KEY, 0) + 1);
    store.flush();
}

void RateModule::applyConfiguration(const engine::ValueMap& configuration) {
    PromptConfigurationRow row(CONFIGURATION_CLASS, CONFIGURATION_FILE, configuration, {"android"});
    m_requiredSessions = row.count("Session");
    m_daysToWait = row.count("DaysWait");
    const bool blackHat = row.flag("Blackhat");

    auto& store = RateUtils::store();
    const std::string version = RateUtils::configurationValue("APP_VERSION");
    if (store.getStringForKey(LAST_VERSION_KEY, "") != version) {
        // A new version asks again, even a player who rated the previous one.
        store.setBoolForKey(RATE_DONE_KEY, false);
        store.setIntegerForKey(SESSION_COUNT_KEY, 1);
        store.setIntegerForKey(RATE_TIME_KEY, static_cast<int>(RateUtils::now()));
        store.setBoolForKey(DISPLAYED_KEY, false);
        store.setStringForKey(LAST_VERSION_KEY, version);
        store.flush();
    }
    // A player who has rated this version is not asked again. Once the prompt has been displayed,
    // the days to wait decide; before that, the number of sessions.
    if (store.getBoolForKey(RATE_DONE_KEY, false)) {
        RateUtils::isRatePopupScheduled = true;
    } else if (store.getBoolForKey(DISPLAYED_KEY, false)) {
        const long rateTime = store.getIntegerForKey(RATE_TIME_KEY, 0);
        // With "DaysWait" 3 the prompt is held back until three days after the stored time, which
        // a new version and putOff set.
        RateUtils::isRatePopupScheduled =
            RateUtils::now() < rateTime + static_cast<long>(m_daysToWait) * SECONDS_PER_DAY;
    } else {
        RateUtils::isRatePopupScheduled =
            store.getIntegerForKey(SESSION_COUNT_KEY, 0) < m_requiredSessions;
    }
    if (blackHat) {
        RateUtils::isBlackHatEnabled = true;
    }
}

bool RateModule::isPromptScheduled() {
    return RateUtils::isRatePopupScheduled;
}

// Also holds back further prompts in this run; the stored flag makes the next start go by the
// waiting days instead of the session count.
void RateModule::markDisplayed() {
    RateUtils::store().setBoolForKey(DISPLAYED_KEY, true);
    RateUtils::store().flush();
    RateUtils::isRatePopupScheduled = true;
}

void RateModule::closeWith(const CloseCallback& close, int closeType, int coins) {
    if (close) {
        close(closeType, coins);
    }
}

void RateModule::showRatePopup(engine::Node* parent, CloseCallback close) {
    if (isPromptScheduled()) {
        closeWith(close, RATE_POPUP_CLOSED, 0);
        return;
    }
    // Done before the presenter runs, so a second call while the popup is open closes at once.
    markDisplayed();
    // The presenter gets close without it being moved away, so it can still be called here after a
    // false; after a true, calling it is left to the presenter.
    if (!s_presenter || !s_presenter(parent, RateUtils::isBlackHatEnabled, close)) {
        modulecommon::logModuleLine("rate prompt: no popup can be shown; closed");
        closeWith(close, RATE_POPUP_CLOSED, 0);
    }
}

void RateModule::rateButtonClicked() {
    markDisplayed();
    rate(RateUtils::isBlackHatEnabled, nullptr);
}

void RateModule::rate(bool blackHat, CloseCallback close) {
    // Stored and flushed before the store page opens, since the app may not come back from there.
    RateUtils::store().setBoolForKey(RATE_DONE_KEY, true);
    RateUtils::store().flush();
    RateUtils::openStorePage();
    // Captures values and not the module, so the delayed close does not depend on the module still
    // existing.
    RateUtils::runAfter(1.0f, [blackHat, close = std::move(close)] {
        if (blackHat) {
            closeWith(close, RATE_POPUP_REVIEWED_FOR_REWARD, REVIEW_REWARD_COINS);
        } else {
            closeWith(close, RATE_POPUP_CLOSED, 0);
        }
    });
}

// Leaves the stored state alone. Without a bridge nothing is sent, but the close callback still
// runs.
void RateModule::sendFeedback(CloseCallback close) {
    if (auto* bridge = engine::HostBridge::getInstance()) {
        bridge->sendMessage("sendFeedbackByMail", engine::Value(), RECEIVER_NAME);
    }
    RateUtils::runAfter(1.0f,
                        [close = std::move(close)] { closeWith(close, RATE_POPUP_CLOSED, 0); });
}

void RateModule::putOff(CloseCallback close) {
    RateUtils::store().setIntegerForKey(RATE_TIME_KEY, static_cast<int>(RateUtils::now()));
    RateUtils::store().flush();
    closeWith(close, RATE_POPUP_CLOSED, 0);
}

void RateModule::parseDataRetrievedSuccess(const std::string& /*tag*/, const engine::Value& data) {
    // Used from the next start, so a prompt does not change its mind within a run.
    if (!modulecommon::storeRemoteConfiguration(CONFIGURATION_FILE, data)) {
        modulecommon::logModuleLine(std::string(CONFIGURATION_CLASS) +
                                    ": the backend answer is not a class; the cached one stays");
    }
}

// Nothing needs undoing, as initialize has already applied the cached or packaged settings.
void RateModule::parseDataRetrievedFailed(const std::string& error) {
    modulecommon::logModuleLine(std::string(CONFIGURATION_CLASS) + ": " + error +
                                "; the cached configuration stays");
}
