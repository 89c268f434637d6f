#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/value/Value.h"
#include "game/modulecommon/iParseHandler.h"
#include "game/modules/WheelSpinMotion.h"

namespace engine {
class Node;
}

// The timed free wheel: the interval between spins (backend class "M_WheelSpin", cached, else
// the packaged file, else the built-in interval), the time of the last collect, the timer text
// of the main menu and the reminder. The wheel layer is a view given through
// setLayerPresenter: it plays the plan it is handed and calls the completion once with the
// collected coins.
class BonusGameWheelSpinHandler final : public iParseHandler {
public:
    using CompletionCallback = std::function<void(int coins)>;
    using LayerPresenter =
        std::function<bool(engine::Node* parent, engine::Node* originButton, int starsMultiplier,
                           const modules::WheelSpinPlan& plan, CompletionCallback complete)>;

    static constexpr const char* CONFIGURATION_CLASS = "M_WheelSpin";
    static constexpr const char* CONFIGURATION_FILE = "M_WheelSpin.plist";
    static constexpr const char* PRE_TIME_KEY = "Wheel_Pre_Time_";
    static constexpr const char* NOTIFICATION_KEY = "WHEEL_SPIN_NOTIFICATION_KEY";
    static constexpr const char* NOTIFICATION_TEXT_KEY = "WHEEL_SPIN_NOTIFICATION_BODY";
    static constexpr int DEFAULT_INTERVAL_MINUTES = 180;
    static constexpr int LEVEL_BONUS_PER_STAR = 10000;

    static BonusGameWheelSpinHandler* getInstance();
    static void destroyInstance();

    // Search paths, texts, the configuration (cache, then the backend request) and the reminder.
    static void initializeBonusGame();
    static void setLayerPresenter(LayerPresenter presenter);
    // The generator of the spins' plans (seeded from the device's random source by default).
    static void seedRandom(std::uint32_t seed);

    // Shows the wheel on `parent`. Answers 0 at once when a wheel is already shown or none can
    // be shown.
    static void showBonusGameWheelSpinLayer(engine::Node* parent, engine::Node* originButton,
                                            int starsMultiplier, CompletionCallback callback);

    void setWheelPreSpinTime();
    // 0 when never collected. A stored time later than now (the clock went back) is reported
    // and replaced by now.
    std::int64_t getWheelPreSpinTime() const;
    // Interval minus the time since `start`, in seconds; never more than the interval.
    double getResultTimeLeft(std::int64_t start) const;
    // 0 when the wheel was never collected.
    double getBonusWheelTimeLeftToShow() const;
    bool isWheelReady() const { return getBonusWheelTimeLeftToShow() <= 0; }
    // "Ready", or "HH:MM:SS" of the time left.
    std::string getWheelTimerString() const;
    // The wheel layer's completion: answers the caller, reschedules the reminder.
    void bonusPopupClosed(int coins);
    bool isLayerShown() const { return m_layerShown; }
    // The wheel layer left the screen without collecting (its scene went away): its caller
    // hears 0 and the wheel can be opened again.
    void layerRemovedWithoutCollect();

    // Grand total of a stop on `prizeIndex` for `starsMultiplier`.
    static int grandTotalFor(int prizeIndex, int starsMultiplier);

    // The interval from the first row's "Timer_Minutes"; false (reported, interval unchanged)
    // when the rows are empty or the value is not a whole number of at least 1.
    bool applyConfiguration(const engine::ValueMap& configuration, const std::string& source);
    int getIntervalMinutes() const { return m_intervalMinutes; }
    void scheduleLocalNotification();

    void parseDataRetrievedSuccess(const std::string& tag, const engine::Value& data) override;
    void parseDataRetrievedFailed(const std::string& error) override;

private:
    BonusGameWheelSpinHandler();
    ~BonusGameWheelSpinHandler();

    static BonusGameWheelSpinHandler* s_instance;
    static LayerPresenter s_presenter;

    int m_intervalMinutes = DEFAULT_INTERVAL_MINUTES;
    CompletionCallback m_callback;
    bool m_layerShown = false;
    std::shared_ptr<bool> m_answered;  // set once the shown layer has been answered
    std::mt19937 m_random;
};
