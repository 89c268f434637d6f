/*
 * Takes a bonus wheel from slide-in to payout as a chain of timed steps. init() starts the slide,
 * whose end calls startWheel(); spinStep() then ticks until the motion reports a stop, and half a
 * second later updateScores() opens the box and lets coinsCounting() tick the amounts up.
 * m_collectReady opens the way to collecting, and m_collected keeps the result from being reported
 * twice, whether the button or onExit() gets there first. The grand total is already set when the
 * wheel stops, so the counting changes just what the labels show.
 */
#include "game/modules/screens/WheelSpinLayer.h"

#include <algorithm>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "game/app/CoinAnimationRequest.h"
#include "game/app/TextUtils.h"
#include "game/modules/screens/ScreenWidgets.h"
#include "game/popup/PopupInput.h"
#include "game/sound/SoundsHandler.h"

using module_screens::findWidget;

namespace {
// The repeating steps are scheduled under these keys so that each can end itself by name.
constexpr const char* STEP_KEY = "WheelSpinLayer::step";
constexpr const char* COUNT_KEY = "WheelSpinLayer::count";
// Lets blinkLights() stop its own blink without touching other actions on a light.
constexpr int BLINK_TAG = 0x3B11;
// While the prize is counted the stopped wheel moves aside and the box stands beside it, so the
// player still sees the segment under the pointer. The margins are shares of the visible width;
// on a narrow screen the box shrinks to the room the wheel leaves.
constexpr float SIDE_MARGIN = 0.02f;
constexpr float ASIDE_SECONDS = 0.2f;

// The x values are centres, not left edges, and boxScale stays at 1 or below: the box is narrowed
// to fit but not enlarged.
struct CollectPlacement {
    float wheelX = 0;
    float boxX = 0;
    float boxScale = 1;
};

// The wheel (with its lights) at the left margin, the box centred in the room to its right.
CollectPlacement placeBeside(float visibleWidth, float wheelWidth, float boxWidth) {
    const float margin = visibleWidth * SIDE_MARGIN;
    CollectPlacement placed;
    placed.wheelX = margin + wheelWidth / 2;
    // Three margins: left of the wheel, between wheel and box, and right of the box. With a width
    // of 1000, a wheel of 400 and a box of 700, the margin is 20, wheelX 220, room 540, boxScale
    // about 0.77 and boxX 710.
    const float room = std::max(0.0f, visibleWidth - wheelWidth - 3 * margin);
    placed.boxScale = boxWidth > 0 ? std::min(1.0f, room / boxWidth) : 1.0f;
    placed.boxX = margin + wheelWidth + margin + room / 2;
    return placed;
}

void writeAmount(engine::Text* label, int value, const engine::Size& bounds) {
    if (label) {
        label->setString(TextUtils::formatWithCommas(value, -1));
        // Back to full size first, so that the fit starts from there and not from the scale left
        // by the number shown before.
        label->setScale(1.0f);
        CommonModuleUtils::autofitString(label, bounds, 0);
    }
}
}  // namespace

WheelSpinLayer::WheelSpinLayer(int starsMultiplier, engine::Node* originButton,
                               const modules::WheelSpinPlan& plan, CompletionCallback callback)
    : m_starsMultiplier(starsMultiplier),
      m_originButton(originButton),
      m_plan(plan),
      m_callback(std::move(callback)),
      m_motion(plan.startRotation) {}

// Gives null when the layout or one of the widgets that init() insists on is missing.
engine::RefPtr<WheelSpinLayer> WheelSpinLayer::create(int starsMultiplier,
                                                      engine::Node* originButton,
                                                      const modules::WheelSpinPlan& plan,
                                                      CompletionCallback callback) {
    auto layer = engine::RefPtr<WheelSpinLayer>::adopt(
        new WheelSpinLayer(starsMultiplier, originButton, plan, std::move(callback)));
    if (!layer->init()) {
        layer->m_collected = true;  // never shown: the handler answers its caller
        return nullptr;
    }
    return layer;
}

bool WheelSpinLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    const engine::RefPtr<engine::Node> root =
        screen_layout::addLayout(*this, LAYOUT_FILE, screen_layout::RootSize::VisibleScreen);
    if (!root) {
        return false;
    }
    m_spinNode = findWidget<engine::Node>(root.get(), "SpinNode", LAYOUT_FILE);
    m_wheel = findWidget<engine::Node>(m_spinNode, "Wheel", LAYOUT_FILE);
    m_collectPop = findWidget<engine::Node>(root.get(), "CollectPop", LAYOUT_FILE);
    engine::Node* background = findWidget<engine::Node>(m_collectPop, "popBg", LAYOUT_FILE);
    m_collectButton = findWidget<engine::Button>(background, "BtnCollect", LAYOUT_FILE);
    // These five are needed for the spin and the collecting. Lights and amount labels may be
    // missing: the code that uses them skips null.
    if (!m_spinNode || !m_wheel || !m_collectPop || !background || !m_collectButton) {
        return false;
    }
    m_collectPop->setVisible(false);
    placeCollectBox();
    if (engine::Node* lights = findWidget<engine::Node>(m_spinNode, "LightsNode", LAYOUT_FILE)) {
        for (int i = 0; i < LIGHT_COUNT; ++i) {
            // The layout counts its holders from 1, so Node_1 to Node_24 fill m_lights[0] to
            // m_lights[23].
            const std::string name = "Node_" + std::to_string(i + 1);
            engine::Node* holder = lights->getChildByName(name);
            m_lights[i] = holder ? holder->getChildByName("light") : nullptr;
        }
    }
    module_screens::setLocalizedText(background->getDescendantByName<engine::Text>("Title"),
                                     "title", LAYOUT_FILE);
    // Fills in one panel's caption and returns its amount label, or null without the panel.
    // `bounds` refers to a member, so the size found here is still there when writeAmount() fits
    // each new number.
    const auto panel = [&](const char* name, const char* key, engine::Size& bounds) {
        engine::Node* box = findWidget<engine::Node>(background, name, LAYOUT_FILE);
        if (!box) {
            return static_cast<engine::Text*>(nullptr);
        }
        module_screens::setLocalizedText(box->getChildByName<engine::Text>("SubTitle"), key,
                                         LAYOUT_FILE);
        if (engine::Node* limit = box->getChildByName("winAmountBounds")) {
            bounds = limit->getContentSize();
        }
        return box->getChildByName<engine::Text>("WinAmount");
    };
    m_spinAmount = panel("SpinBonusBg", "spin_bonus_text", m_spinBounds);
    m_levelAmount = panel("StarsBonusBg", "level_bonus_text", m_levelBounds);
    m_grandAmount = panel("GrandBg", "grand_total_text", m_grandBounds);
    module_screens::setLocalizedText(m_collectButton->getChildByName<engine::Text>("TxtCollect"),
                                     "collect_text", LAYOUT_FILE);
    module_screens::onTap(m_collectButton, [this] { processCollectButton(); });
    popup_input::addBackKeyListener(*this, [this] {
        // Nothing before the amounts are shown.
        if (m_collectReady) {
            processCollectButton();
        }
    });
    // The wheel slides in already turned to the plan's start rotation, so it doesn't jump at the
    // first step.
    m_wheel->setRotation(m_motion.getRotation());
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    m_spinNode->runAction(engine::Sequence::create(
        engine::MoveTo::create(1.0f, engine::Vec2(visible.width / 2, visible.height / 3)),
        engine::DelayTime::create(0.3f), engine::CallFunc::create([this] { startWheel(); })));
    return true;
}

void WheelSpinLayer::onEnter() {
    engine::Layer::onEnter();
    m_touchSwallower = popup_input::addTouchSwallower(*this);
}

void WheelSpinLayer::onExit() {
    popup_input::removeListener(*this, m_touchSwallower);
    if (!m_collected) {
        m_collected = true;
        // The test is the stopped wheel and not m_collectReady, so a layer removed in the half
        // second before the box opens still pays; spinStep() has set m_grandTotal by then.
        if (m_motion.isStopped() && m_callback) {
            // The wheel had stopped: what it won is the player's.
            CompletionCallback callback = std::move(m_callback);
            // A moved-from callback is not promised to be empty, so it is cleared by hand.
            m_callback = nullptr;
            callback(m_grandTotal);
        } else {
            BonusGameWheelSpinHandler::getInstance()->layerRemovedWithoutCollect();
        }
    }
    engine::Layer::onExit();
}

void WheelSpinLayer::startWheel() {
    blinkLights(true);
    schedule([this](float) { spinStep(); }, modules::WHEEL_STEP_SECONDS, STEP_KEY);
}

void WheelSpinLayer::spinStep() {
    // The count goes up after the comparison: with stepsBeforeStop at 3, the fourth call asks for
    // the stop, just before it takes its own step. The equality holds once, so the stop is
    // requested once.
    if (m_steps++ == m_plan.stepsBeforeStop) {
        m_motion.requestStop();
    }
    const modules::WheelSpinMotion::Step step = m_motion.step();
    m_wheel->setRotation(m_motion.getRotation());
    if (step.click) {
        SoundsHandler::getInstance().playSfx(CLICK_SFX, false);
    }
    if (!step.stopped) {
        return;
    }
    unschedule(STEP_KEY);
    const int index = m_motion.getPrizeIndex();
    // An index outside the table counts as a prize of 0 instead of reading past the array.
    m_prize = index >= 0 && index < modules::WHEEL_SEGMENTS ? HOURLY_BONUS[index] : 0;
    // At 10,000 per star, a prize of 20,000 with 3 stars makes 50,000.
    m_grandTotal = m_prize + m_starsMultiplier * BonusGameWheelSpinHandler::LEVEL_BONUS_PER_STAR;
    blinkLights(false);
    scheduleOnce([this](float) { updateScores(); }, 0.5f, "WheelSpinLayer::scores");
}

void WheelSpinLayer::blinkLights(bool on) {
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        engine::Node* light = m_lights[i];
        if (!light) {
            continue;
        }
        // Stopping the old blink first keeps a second call from stacking two on one light.
        // Switching off then sets full opacity, as the fade may have been cut anywhere.
        light->stopAllActionsByTag(BLINK_TAG);
        if (!on) {
            light->setOpacity(255);
            continue;
        }
        // The growing delay makes the blink run round the wheel: the first light waits 0.05 s, the
        // last 1.2 s. One blink also lasts 1.2 s (0.5 + 0.1 + 0.6), so the first light starts
        // again 0.05 s after the last one began and the wave has no gap. A hundred blinks last two
        // minutes.
        auto blink = engine::Sequence::create(
            engine::DelayTime::create(static_cast<float>(i + 1) * 0.05f),
            engine::Repeat::create(engine::Sequence::create(engine::FadeTo::create(0.5f, 75),
                                                            engine::DelayTime::create(0.1f),
                                                            engine::FadeTo::create(0.6f, 255)),
                                   100));
        blink->setTag(BLINK_TAG);
        light->runAction(blink);
    }
}

void WheelSpinLayer::placeCollectBox() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const CollectPlacement placed =
        placeBeside(visible.width, m_spinNode->getContentSize().width * m_spinNode->getScaleX(),
                    m_collectPop->getContentSize().width);
    m_wheelAsideX = placed.wheelX;
    m_collectPop->setPosition(engine::Vec2(placed.boxX, visible.height / 2));
    // The box pops up by scaling itself, so its fitted size goes on its background.
    if (engine::Node* background = m_collectPop->getChildByName("popBg")) {
        background->setScale(placed.boxScale);
    }
}

void WheelSpinLayer::updateScores() {
    const int levelBonus = m_starsMultiplier * BonusGameWheelSpinHandler::LEVEL_BONUS_PER_STAR;
    m_counter.emplace(m_prize, levelBonus);
    m_grandTotal = m_counter->getGrandTotal();
    // Set before the counting starts: the player may collect while the numbers still climb and
    // gets the full total.
    m_collectReady = true;
    m_spinNode->runAction(engine::MoveTo::create(
        ASIDE_SECONDS, engine::Vec2(m_wheelAsideX, m_spinNode->getPositionY())));
    m_collectPop->setVisible(true);
    m_collectPop->setScale(0.0f);
    m_collectPop->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.1f),
                                                     engine::ScaleTo::create(0.25f, 1.0f)));
    writeAmount(m_spinAmount, 0, m_spinBounds);
    writeAmount(m_levelAmount, 0, m_levelBounds);
    writeAmount(m_grandAmount, 0, m_grandBounds);
    schedule([this](float) { coinsCounting(); }, WheelScoreCounter::TICK_SECONDS, COUNT_KEY);
}

void WheelSpinLayer::coinsCounting() {
    // The amounts are written after the tick and before the schedule ends, so the last tick's
    // values stay on the labels.
    const bool more = m_counter->tick();
    writeAmount(m_spinAmount, m_counter->getSpinShown(), m_spinBounds);
    writeAmount(m_levelAmount, m_counter->getLevelShown(), m_levelBounds);
    writeAmount(m_grandAmount, m_counter->getGrandShown(), m_grandBounds);
    SoundsHandler::getInstance().playSfx(COUNT_SFX, false);
    if (!more) {
        unschedule(COUNT_KEY);
    }
}

void WheelSpinLayer::processCollectButton() {
    if (!m_collectReady || m_collected) {
        return;
    }
    // Set before the callback runs, so that a second tap, or an onExit() caused by the callback,
    // does not pay again.
    m_collected = true;
    // Keeps the layer alive to the end of the method: the callback or removeFromParent() may drop
    // the parent's reference while members are still in use.
    engine::RefPtr<WheelSpinLayer> self(this);
    m_collectButton->setEnabled(false);
    SoundsHandler::getInstance().playSfx(SoundsHandler::BUTTON_CLICK_SFX, false);
    if (CompletionCallback callback = std::move(m_callback)) {
        m_callback = nullptr;
        callback(m_grandTotal);
    }
    // Without an origin button the coins start at the collect button. That button belongs to this
    // layer, so the flight is posted before the layer is removed.
    engine::Node* from = m_originButton ? m_originButton : m_collectButton;
    postCoinFlight(
        *this, *from,
        {.coinCount = FLYING_COINS, .duration = 1.5f, .coinImageName = COIN_IMAGE, .isWide = true});
    removeFromParent();
}
