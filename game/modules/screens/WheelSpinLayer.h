#pragma once

#include <array>
#include <functional>
#include <optional>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "game/modules/BonusGameWheelSpinHandler.h"
#include "game/modules/WheelScoreCounter.h"
#include "game/modules/WheelSpinMotion.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

// The bonus wheel screen, "WheelSpinLayer.csb": the wheel slides in, turns by the plan it is
// given (clicking as it passes the pegs, lights blinking) and stops on the plan's segment;
// then the collect popup counts the spin bonus, the level bonus (stars x 10,000) and the grand
// total up. Collecting (the button, or the back key once the amounts are shown) acts once: the
// callback hears the grand total, the coins fly from the origin button and the layer goes.
// Full screen; swallows every touch. Owned by its parent. Taken away before it stopped, it
// tells the handler nothing was collected; taken away after, it pays the grand total.
class WheelSpinLayer : public engine::Layer {
public:
    using CompletionCallback = BonusGameWheelSpinHandler::CompletionCallback;

    static constexpr const char* LAYOUT_FILE = "WheelSpinLayer.csb";
    static constexpr const char* COIN_IMAGE = "consecutiveDay_coin.png";
    static constexpr const char* CLICK_SFX = "wheel-click";
    static constexpr const char* COUNT_SFX = "fx-star-update";
    static constexpr const std::array<int, modules::WHEEL_SEGMENTS>& HOURLY_BONUS =
        modules::WHEEL_SEGMENT_PRIZES;
    static constexpr int LIGHT_COUNT = 24;
    static constexpr int FLYING_COINS = 20;

    // `originButton` (may be null) is where the coins fly from; it must outlive the layer.
    static engine::RefPtr<WheelSpinLayer> create(int starsMultiplier, engine::Node* originButton,
                                                 const modules::WheelSpinPlan& plan,
                                                 CompletionCallback callback);

    void setStarsMultiplier(int stars) { m_starsMultiplier = stars; }
    int getStarsMultiplier() const { return m_starsMultiplier; }
    void setCallback(CompletionCallback callback) { m_callback = std::move(callback); }
    const CompletionCallback& getCallback() const { return m_callback; }

    void processCollectButton();
    bool isCollectReady() const { return m_collectReady; }
    bool isStopped() const { return m_motion.isStopped(); }
    int getPrize() const { return m_prize; }
    int getGrandTotal() const { return m_grandTotal; }
    engine::Node* getWheel() const { return m_wheel; }
    engine::Button* getCollectButton() const { return m_collectButton; }

    void onEnter() override;
    void onExit() override;

private:
    WheelSpinLayer(int starsMultiplier, engine::Node* originButton,
                   const modules::WheelSpinPlan& plan, CompletionCallback callback);
    bool init() override;
    void startWheel();
    void spinStep();
    void blinkLights(bool on);
    // Beside the wheel once it has moved aside (to m_wheelAsideX), narrowed to fit a narrow
    // screen.
    void placeCollectBox();
    void updateScores();
    void coinsCounting();

    int m_starsMultiplier;
    engine::Node* m_originButton;
    modules::WheelSpinPlan m_plan;
    CompletionCallback m_callback;
    modules::WheelSpinMotion m_motion;
    int m_steps = 0;
    int m_prize = 0;
    int m_grandTotal = 0;
    bool m_collectReady = false;
    bool m_collected = false;
    std::optional<WheelScoreCounter> m_counter;
    engine::Node* m_spinNode = nullptr;
    float m_wheelAsideX = 0;  // where the stopped wheel stands while the box is up
    engine::Node* m_wheel = nullptr;
    engine::Node* m_collectPop = nullptr;
    engine::Button* m_collectButton = nullptr;
    std::array<engine::Node*, LIGHT_COUNT> m_lights = {};
    engine::Text* m_spinAmount = nullptr;
    engine::Text* m_levelAmount = nullptr;
    engine::Text* m_grandAmount = nullptr;
    engine::Size m_spinBounds, m_levelBounds, m_grandBounds;
    engine::ListenerId m_touchSwallower = 0;
};
